mrlfx 1
// Rings about the middle crossed by a diagonal swell, in greys.
size 128 128
// sine plasma: only the round wave, in white
effect 24 3=0 4=0 5=150 6=150 13=12 7=255 8=255 9=255
effect 28 3=128 4=128 5=128
