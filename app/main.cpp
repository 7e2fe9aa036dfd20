#include <cstdio>
int main() { std::puts("quillmora"); return 0; }
