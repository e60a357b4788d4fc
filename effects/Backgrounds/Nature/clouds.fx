mrlfx 1
// White clouds screened over a blue sky.
size 128 128
linear 0 0 0 128 #3A6FB8 #8AB8E8
// fractal plasma, fixed white, mixed Screen
effect 55 3=21 10=2 11=1 4=255 5=255 6=255
// cross-faded at the edges so that tiles join without a seam
effect 52 3=32
