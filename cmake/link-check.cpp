// The body of the link checks of cmake/System.cmake: every object of one layer's library is linked in, so the
// link fails when the layer calls code its LAYERS.md line does not name.
int main() {
    return 0;
}
