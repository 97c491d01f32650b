// quorix --nfd's pieces that no recorded processor shows: label_text on
// texts longer than a label or without a letter, and the writer leaving out
// every answer not told.
#include <gtest/gtest.h>

#include <string>

#include "line_block.h"
#include "nfd.h"

using namespace quorix;

namespace {

void append(void* context, const char* bytes, std::size_t size) {
    static_cast<std::string*>(context)->append(bytes, size);
}

// Kubernetes' rule for a label value (and a name without its prefix):
// empty, or at most 63 characters, a letter or digit at both ends and
// letters, digits, '-', '_' and '.' between.
bool kubernetes_value(const std::string& v) {
    const auto alphanumeric = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (v.empty()) return true;
    if (v.size() > 63 || !alphanumeric(v.front()) || !alphanumeric(v.back())) return false;
    for (char c : v)
        if (!alphanumeric(c) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

std::string made_legal(const char* text) {
    char out[LabelMax + 1];
    const std::size_t n = label_text(text, out);
    EXPECT_EQ(n, std::string(out).size()) << text;
    return out;
}

TEST(LabelText, MakesEveryTextALegalValue) {
    const std::string sixty_two(62, 'a');
    const struct {
        std::string text, label;
    } cases[] = {
        {"Zen 3", "zen-3"},
        {"Golden Cove + Gracemont", "golden-cove-gracemont"},
        {"  (Alder Lake-N)  ", "alder-lake-n"},
        {"K8 / K10", "k8-k10"},
        {"+ -- +", ""},
        {"", ""},
        {std::string(100, 'X'), std::string(63, 'x')},
        // A cut that would leave a '-' last keeps the words before it.
        {sixty_two + " b", sixty_two},
        {sixty_two + "c d", sixty_two + "c"},
        {"a" + std::string(200, ' ') + "b", "a-b"},
    };
    for (const auto& c : cases) {
        const std::string label = made_legal(c.text.c_str());
        EXPECT_EQ(label, c.label) << c.text;
        EXPECT_TRUE(kubernetes_value(label)) << label;
    }
}

TEST(WriteNfd, LeavesOutWhatIsNotTold) {
    NfdAnswers told{};
    told.level = {2, true};
    told.avx10 = {1, true};
    told.march = "x86-64-v2";
    label_text("Lion Cove + Skymont", told.uarch);
    told.hybrid = {true, true};
    told.usable[0] = {true, true};   // the first set
    told.usable[1] = {false, true};  // told, not usable: no line
    told.usable[2] = {true, false};  // not told: no line
    NfdAnswers none{};
    none.level = {3, false};
    none.avx10 = {0, false};
    none.hybrid = {false, false};
    const std::string first = std::string("quorix.isa.") + IsaSets[0].name + "=true\n";
    const struct {
        const NfdAnswers& answers;
        std::string text;
    } cases[] = {
        {told, "quorix.x86-64-level=2\nquorix.avx10=1\nquorix.march=x86-64-v2\n"
               "quorix.uarch=lion-cove-skymont\nquorix.hybrid=true\n" + first},
        {none, ""},
    };
    for (const auto& c : cases) {
        std::string text;
        {
            LineBlock out(Sink{append, &text});
            WriteNfd(out, c.answers);
        }
        EXPECT_EQ(text, c.text);
    }
}

}  // namespace
