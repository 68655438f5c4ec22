/*
 * Copies the sample disks and types fixed key sequences into a running terminal session, waiting
 * for prompts on the way. A prompt that does not come is a fatal failure, which leaves only the
 * helper it happens in, so calls are wrapped in ASSERT_NO_FATAL_FAILURE to stop the caller as
 * well.
 */
#include "tests/e2e/samplesession.h"

#include <gtest/gtest.h>

void copy_samples(const std::string& dir) {
    const std::string samples = std::string(DKM_SOURCE_DIR) + "/samples/";
    run_capture("mkdir -p '" + dir + "/imgs' && cp '" + samples + "blank.img' '" + samples + "games.img' '" +
                samples + "utils.img' '" + dir + "/imgs/' && cp '" + samples + "DISKOMAT.CNF' '" + dir + "/'");
}

void add_blank(TmuxSession& s) {
    s.type("A");
    s.send("Space");
    ASSERT_TRUE(s.wait_for("Enter option L,E,D,ENTER:")) << s.screen();
    s.type("E");
    ASSERT_TRUE(s.wait_for("Enter name for this disk:")) << s.screen();
    s.type("BLANK");
    s.send("Enter");
}

void add_sample_disks(TmuxSession& s) {
    ASSERT_TRUE(s.wait_for("Enter option")) << s.screen();
    ASSERT_NO_FATAL_FAILURE(add_blank(s));
    for (const char* label : {"GAMES", "UTILITIES"}) {
        s.send("Space");
        ASSERT_TRUE(s.wait_for(std::string("Volume name: ") + label)) << s.screen();
    }
    // The three images are used up, so this fourth read must fail.
    s.send("Space");
    ASSERT_TRUE(s.wait_for("Hit Y to retry, N to cancel operation:")) << s.screen();
    s.type("N");
}

void save_database(TmuxSession& s) {
    s.type("W");
    ASSERT_TRUE(s.wait_for("Name of output file")) << s.screen();
    s.send("Enter");
    ASSERT_TRUE(s.wait_for("Ready")) << s.screen();
}
