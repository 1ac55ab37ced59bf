// The program of a layer's link check: it calls nothing, and is linked with every object of
// the layer so that each of them must find what it calls in the layers beneath.
int main() {
    return 0;
}
