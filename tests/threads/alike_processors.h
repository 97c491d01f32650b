// The logical processors of a hybrid part differ in more than their APIC
// IDs: the low-power E-cores of Meteor Lake, for one, have no level 3 cache,
// so a refresh there stores one record of leaf 4 fewer than on the other
// cores. The tests whose threads compare their refreshes keep to the
// processors whose refresh stores the records (leaves and sub-leaves) that
// it stores on the first processor this process may use.
#ifndef QUORIX_TESTS_THREADS_ALIKE_PROCESSORS_H
#define QUORIX_TESTS_THREADS_ALIKE_PROCESSORS_H

namespace alike {

struct Processors {
    int refreshed;  // processors that a refresh ran on, one each
    int kept;       // of them alike to the first: at least 1, or 0 where the
                    // affinity cannot be read or set, which leaves it as it was
};

// Confines the calling thread, and the threads it starts from now on, to
// those processors.
Processors keep_to_alike_processors();

}  // namespace alike

#endif
