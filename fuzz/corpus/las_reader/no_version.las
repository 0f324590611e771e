~W
WELL. X:
~C
D.M :
~A
1
