// The program that makes the test programs' shared precompiled header; it
// tests nothing.
int main() { return 0; }
