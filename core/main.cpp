// diskomat: the disk cataloguer's start-up and main loop.
int main() { return 0; }
