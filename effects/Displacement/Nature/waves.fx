mrlfx 1
// Waves across, rolling slowly down.
size 128 128
effect 24 3=4 4=1 5=0 6=0 13=12 7=255 8=255 9=255
effect 28 3=128 4=128 5=128
