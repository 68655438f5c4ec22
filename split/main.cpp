// dkmsplit: splits one catalogue database into two by disks marked on a screen.
int main() { return 0; }
