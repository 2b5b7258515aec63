// The headless demo's own data folders, DIR/.demo-data-XXXXXX: each is held
// (an flock on the folder) while its demo runs, so that the next demo can
// tell the folders that killed demos left from those of demos still
// running. DIR itself is held for the moment a folder is made and held, or
// the others looked over, so no folder is seen before it is held.
#pragma once

#include <string>

struct DemoData {
    std::string folder;  // "" when it could not be made (errno says why)
    int fd = -1;         // held while open
};

// Makes and holds a fresh folder in demoDir, then removes the ones no demo
// holds.
DemoData makeDemoData(const std::string& demoDir);

// Removes the .demo-data-* folders in demoDir that no demo holds; returns
// how many went.
int removeStaleDemoData(const std::string& demoDir);
