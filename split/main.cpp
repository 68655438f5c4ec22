// dkmsplit: splits one catalogue database into two by disks marked on a
// screen.
#include "split/split.h"

int main(int argc, char** argv) { dkmsplit(argc, argv); }
