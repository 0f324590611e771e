#pragma once
// The project data module: one for the run, created before the main
// window. Its creation opens the settings store and the project object
// and switches to the stored project folder.
#include <memory>

class Tdm {
public:
    Tdm();
    ~Tdm();
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;
};

extern std::unique_ptr<Tdm> dm;
