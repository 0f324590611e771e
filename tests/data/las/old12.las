~Version Information
 VERS.                 1.20:   CWLS log ASCII Standard -VERSION 1.20
 WRAP.                   NO:   One line per depth step
~Well Information Block
#MNEM.UNIT       Data Type    Information
 STRT.F              100.0:
 STOP.F              101.0:
 STEP.F                0.5:
 NULL.             -999.25:
 COMP.             COMPANY:   DEMO MINING
 WELL.                WELL:   OLD HOLE 12
 LOC .            LOCATION:   SEC 12
 DATE.                DATE:   1 JAN 1990
~Curve Information Block
 DEPT.F                   :   Depth
 GR  .GAPI                :   Gamma ray
~A
 100.0  50.5
 100.5  51.5
 101.0  -999.25
