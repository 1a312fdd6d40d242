#pragma once

class vlFileList;

// Writes the photos of the list that are not uploaded into the list kept for
// the next start (data/nextload.dat), or removes it when none is left.
class vlKeptList
{
public:
    static void save(const vlFileList *list);
};
