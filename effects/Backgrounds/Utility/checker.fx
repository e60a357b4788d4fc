mrlfx 1
// A grey and white checkerboard of 32-pixel squares.
size 64 64
fill #A0A0A0
effect 42 3=2 4=2 6=0 11=100 10=12
