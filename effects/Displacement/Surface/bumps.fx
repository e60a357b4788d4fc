mrlfx 1
// Soft white bumps on black.
size 128 128
fill #000000
effect 20 3=3 4=30 5=12 14=1 13=12 7=255 8=255 9=255
