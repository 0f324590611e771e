// KT3D_L1_APP: the kriging and particle-tracking program that
// DRAWDOWN_KT3D starts with the user folder as its one argument.
#include <cstdio>

#include "hydrosurvey/kt3d_solver.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: KT3D_L1_APP folder\n");
        return 2;
    }
    return kt3d::run_in_folder(argv[1]);
}
