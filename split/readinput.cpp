// Reading the input database: the header through the database loader, then
// tables made to the counts the file states (not to the configured limits,
// which belong to the cataloguer), and the records through the loader.
#include "core/catalog.h"
#include "split/split.h"

namespace {

SplitRead fromload(LoadStatus status) {
    switch (status) {
        case LoadStatus::ok: return SplitRead::ok;
        case LoadStatus::notdb: return SplitRead::notdb;
        case LoadStatus::nomemory: return SplitRead::nomemory;
        case LoadStatus::toolarge:
        case LoadStatus::readerror: break;
    }
    return SplitRead::readerror;
}

}  // namespace

SplitRead splithead(dbf::DbIn& in, LoadReport& report) {
    bool release1 = false;
    SplitRead status = fromload(dbhead(in, report, release1));
    if (status == SplitRead::ok && release1) return SplitRead::release1;
    return status;
}

SplitRead splitbody(dbf::DbIn& in, LoadReport& report) { return fromload(dbsizedbody(in, report, false)); }
