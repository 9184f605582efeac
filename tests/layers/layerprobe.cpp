// The body of every layer_probe_<library>: the library itself is linked whole
// beside it, so the link, not this file, is the test.
int main()
{
    return 0;
}
