// Placeholder entry; replaced by the application shell.
int main() { return 1; }
