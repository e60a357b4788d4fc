mrlfx 1
// Smooth grey cell noise, 8-pixel cells.
size 64 64
effect 21 3=5 4=8 5=8 6=100 13=12 14=1 7=255 8=255 9=255
