~V
VERS. 2.0 :
WRAP. YES :
~W
STRT.M 1 :
WELL. X :
~C
D.M :
A. :
B. :
~A
1
2 3
