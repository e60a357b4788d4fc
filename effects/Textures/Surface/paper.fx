mrlfx 1
// Paper: soft Perlin noise over a fine grain.
size 128 128
fill #B0B0B0
noise 9 24
// Perlin noise, features 9 x 8 pixels, fixed white, mixed Middle
effect 11 3=9 4=9 5=8 12=1 13=1 6=255 7=255 8=255
// cross-faded at the edges so that tiles join without a seam
effect 52 3=24
