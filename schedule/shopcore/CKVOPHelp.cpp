// The edit-state table of the material records.
#include "schedule/shopcore/CKVOPHelp.h"

CKVOPHelp::~CKVOPHelp() = default;

int CKVOPHelp::CalcOPState(int state, int operation) {
    // Rows: current state; columns: operation. An added record stays added
    // when modified; a deleted one stays deleted whatever follows.
    static const int kTable[4][4] = {
        {0, 1, 2, 3},
        {0, 1, 2, 1},
        {2, 2, 2, 2},
        {3, 1, 2, 3},
    };
    if (state < 0 || state > 3 || operation < 0 || operation > 3) return 0;
    return kTable[state][operation];
}
