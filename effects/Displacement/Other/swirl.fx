mrlfx 1
// Swirling grey fractal plasma.
size 128 128
effect 55 3=4 10=12 11=1 4=255 5=255 6=255
// cross-faded at the edges so that tiles join without a seam
effect 52 3=32
