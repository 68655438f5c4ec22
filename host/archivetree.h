// The files and folders of an archive as a disk: its root is the disk's
// root, its folders the directories (a folder the archive names only on
// the way to a file is one too), its files the files with the sizes and
// times stored. Names become DOS names as a host directory's do, so a
// zipped disk tree catalogues as the same tree copied into a folder. It has
// no label and none can be written; its free space is none, its total what
// its files hold.
#pragma once

#include <memory>

#include "host/unpack.h"
#include "host/volume.h"

namespace host {

std::shared_ptr<Volume> archive_tree(Unpacked unpacked);

}  // namespace host
