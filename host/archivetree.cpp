/*
 * Builds a tree of nodes from the entries of an unpacked archive and answers directory listings
 * and file opens from it. The constructor adds the entries in order, then makes each directory's
 * listing once no more names can come. The nodes lie in one vector and refer to each other by
 * index, the root being 0, so the vector may grow while the tree is built. A DOS path is resolved
 * through the listings to host names and from these to nodes; the bytes of a file come from the
 * shared store.
 */
#include "host/archivetree.h"

#include <map>

#include "host/dircache.h"
#include "host/dospath.h"
#include "host/drivemap.h"
#include "host/extentfile.h"

namespace host {

namespace {

// A new node is an empty directory until add() gives it another kind. For a file, offset and size
// locate its bytes in the store.
struct Node {
    PackedEntry::Kind kind = PackedEntry::Kind::directory;
    uint64_t offset = 0, size = 0;
    bool readable = true;
    time_t mtime = 0;
    size_t parent = 0;
    std::map<std::string, size_t> children;   // host name -> node, in byte order
    std::unique_ptr<HostListing> listing;     // a directory's names, made when it is done
};

// An empty directory below `parent`.
Node folder_in(size_t parent) {
    Node n;
    n.parent = parent;
    return n;
}

class ArchiveTree : public Volume {
public:
    explicit ArchiveTree(Unpacked unpacked) : store_(std::move(unpacked.store)) {
        nodes_.emplace_back();
        for (const PackedEntry& e : unpacked.entries) add(e);
        // This runs over the nodes, not the entries, so a file stored twice counts once in the
        // total. The names go to the listing in map order, which list() relies on.
        for (Node& n : nodes_) {
            if (n.kind == PackedEntry::Kind::file) total_ += n.size;
            if (n.kind != PackedEntry::Kind::directory) continue;
            std::vector<std::string> names;
            names.reserve(n.children.size());
            for (const auto& [name, index] : n.children) names.push_back(name);
            n.listing = std::make_unique<HostListing>(std::move(names));
        }
    }

    FreeSpace space() const override { return space_figures(total_, 0); }

    bool list(const std::string& dir, std::vector<DirEntry>& out) const override {
        out.clear();
        const Node* d = find(dir);
        if (d == nullptr || d->kind != PackedEntry::Kind::directory) return false;
        const DosClock clock;
        // The root has no "." and ".." entries. For a folder directly below it, ".." is the root
        // node.
        if (d != &nodes_[0]) {
            out.push_back(entry(clock, ".", *d, 0));
            out.push_back(entry(clock, "..", nodes_[d->parent], 0));
        }
        const std::vector<std::string>& dos = d->listing->dos();
        size_t i = 0;
        // dos[i] belongs to the i-th child, because the listing was made from these names in this
        // order.
        for (const auto& [name, index] : d->children) out.push_back(entry(clock, dos[i++], nodes_[index], index));
        return true;
    }

    bool label(std::string&) const override { return false; }
    LabelResult setlabel(const std::string&, uint16_t, uint16_t) override { return LabelResult::unsupported; }

    std::unique_ptr<InFile> open_file(const std::string& path) const override {
        const Node* f = find(path);
        // An entry marked unreadable is still listed but cannot be opened.
        if (f == nullptr || f->kind != PackedEntry::Kind::file || !f->readable) return nullptr;
        return extent_file(store_, {ByteRun{f->offset, f->size}}, f->size);
    }

private:
    // The node at `parts`, made (as a directory) where it is missing.
    size_t walk(const std::vector<std::string>& parts, size_t count) {
        // With parts A, B, F.TXT and count 2 this finds or makes A and then B in it, and returns
        // the index of B. Count 0 gives the root.
        size_t at = 0;
        for (size_t i = 0; i < count; ++i) {
            auto hit = nodes_[at].children.find(parts[i]);
            if (hit != nodes_[at].children.end()) {
                at = hit->second;
                // A name stored as a file and then as a folder is the folder.
                if (nodes_[at].kind != PackedEntry::Kind::directory) nodes_[at] = folder_in(nodes_[at].parent);
                continue;
            }
            // push_back may move the nodes, so nodes_[at] is indexed again after it instead of
            // being held by reference.
            nodes_.push_back(folder_in(at));
            nodes_[at].children.emplace(parts[i], nodes_.size() - 1);
            at = nodes_.size() - 1;
        }
        return at;
    }

    void add(const PackedEntry& e) {
        // parts must hold at least one name; those before the last are the folders on the way.
        const size_t parent = walk(e.parts, e.parts.size() - 1);
        // The index stored is the one push_back gives the new node. hit survives a move of the
        // nodes, since a moved map keeps its elements, but a Node reference would not, so n is
        // taken afterwards.
        auto [hit, fresh] = nodes_[parent].children.emplace(e.parts.back(), nodes_.size());
        if (fresh) nodes_.push_back(folder_in(parent));
        Node& n = nodes_[hit->second];
        if (e.kind == PackedEntry::Kind::directory) {
            // A file replaced by a folder loses its offset and size; a folder already there keeps
            // its children and only takes the new time.
            if (n.kind != PackedEntry::Kind::directory) n = folder_in(parent);
            n.mtime = e.mtime;
            return;
        }
        // A folder keeps what is in it; a file stored twice is the later one.
        if (n.kind == PackedEntry::Kind::directory && !fresh) return;
        n.kind = e.kind;
        n.offset = e.offset;
        n.size = e.size;
        n.readable = e.readable;
        n.mtime = e.mtime;
    }

    // The node a DOS path ("\GAMES\CHESS.EXE") names, or null.
    const Node* find(const std::string& path) const {
        std::vector<std::string> parts;
        if (!split_below_root(path, parts)) return nullptr;
        const Node* at = &nodes_[0];
        for (const std::string& part : parts) {
            std::string name;
            // Only directories have a listing, so the kind is tested first, and a path that goes
            // on below a file gives null. at() relies on the listing giving back a key of
            // children.
            if (at->kind != PackedEntry::Kind::directory || !at->listing->find(part, name)) return nullptr;
            at = &nodes_[at->children.at(name)];
        }
        return at;
    }

    static DirEntry entry(const DosClock& clock, const std::string& name, const Node& n, size_t index) {
        DirEntry e;
        e.name = name;
        clock.stamp(n.mtime, e.date, e.time);
        switch (n.kind) {
            case PackedEntry::Kind::directory:
                e.attr = ATTR_DIRECTORY;
                e.place = index;
                break;
            case PackedEntry::Kind::file:
                e.attr = ATTR_ARCHIVE;
                // Sizes beyond 32 bits are clipped: a file of 5 GiB shows 4294967295 bytes.
                e.size = n.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n.size);
                break;
            case PackedEntry::Kind::other:
                e.attr = ATTR_SYSTEM;
                break;
        }
        return e;
    }

    std::shared_ptr<SpillStore> store_;
    std::vector<Node> nodes_;
    uint64_t total_ = 0;
};

}  // namespace

std::shared_ptr<Volume> archive_tree(Unpacked unpacked) { return std::make_shared<ArchiveTree>(std::move(unpacked)); }

}  // namespace host
