// testquorix64 without its report: the same static start-up, the shared
// instance's refresh with its probes, and nothing written. Beside the limit
// program it shows what the report's printing adds to a run.
#include "quorix.h"

int main() { return quorix::QUORIX::Shared().InfoCount() > 0 ? 0 : 1; }
