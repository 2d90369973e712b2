// The edit-state rule of the material tree: every material record remembers
// whether it was added, deleted or modified since the last commit.
#pragma once

// Op states of a record and operations on it share the numbers 0..3:
// state 0 unchanged, 1 added, 2 deleted, 3 modified;
// operation 0 none, 1 add, 2 delete, 3 modify.
enum KV_OP_STATE : int {
    KV_OP_NONE = 0,
    KV_OP_ADD = 1,
    KV_OP_DELETE = 2,
    KV_OP_MODIFY = 3,
};

class CKVOPHelp {
public:
    virtual ~CKVOPHelp();

    // The state a record in `state` takes after `operation`. A value outside
    // 0..3 in either argument gives 0.
    static int CalcOPState(int state, int operation);
};
