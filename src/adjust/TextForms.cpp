#include "adjust/TextForms.h"

#include <array>
#include <bitset>
#include <cassert>
#include <cstdint>
#include <limits>
#include <optional>

namespace ledrovo {

struct TextForm::Node {
    enum class Kind {
        Sequence,     // the children one after the other
        Choice,       // the first child that leads to a match
        Characters,   // min..max characters of a class
        Capture,      // the child, its text kept as group `group`
        Optional,     // the child, else nothing (the child preferred)
        WordBoundary  // between a word character and another, or the text's end
    };
    Kind kind = Kind::Sequence;
    std::vector<Node> children;
    std::bitset<256> chars;
    std::size_t min = 1, max = 1;
    bool lazy = false;  // the fewest characters first
    int group = -1;
};

namespace {
using Node = TextForm::Node;
using Kind = Node::Kind;
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
constexpr int kMostGroups = 4;
constexpr std::size_t kUnset = std::numeric_limits<std::size_t>::max();

bool IsWordChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::bitset<256> Literal(char c) {
    std::bitset<256> set;
    set[static_cast<unsigned char>(c)] = true;
    return set;
}

// \d, \w, \s, or an escaped character that stands for itself (\. \/ \-).
std::bitset<256> ClassOf(char escape) {
    if (escape != 'd' && escape != 'w' && escape != 's') return Literal(escape);
    std::bitset<256> set;
    for (int c = 0; c < 256; ++c) {
        const auto u = static_cast<unsigned char>(c);
        switch (escape) {
            case 'd':
                set[c] = u >= '0' && u <= '9';
                break;
            case 'w':
                set[c] = IsWordChar(u);
                break;
            case 's':
                set[c] = u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v';
                break;
        }
    }
    return set;
}

Node Single(std::bitset<256> chars) {
    Node n;
    n.kind = Kind::Characters;
    n.chars = chars;
    return n;
}

// Reads the notation into nodes. The patterns are the program's own and short: reading them by
// recursion is bounded by their nesting.
class Reader {
public:
    explicit Reader(std::string_view pattern) : m_p(pattern) {}

    Node Whole(int& groups) {
        Node n = Choice();
        assert(m_at == m_p.size() && "unbalanced ')' in a text form");
        groups = m_groups;
        return n;
    }

private:
    bool More() const { return m_at < m_p.size(); }
    char Peek() const { return m_p[m_at]; }
    char Take() { return m_p[m_at++]; }

    Node Choice() {
        Node first = Sequence();
        if (!More() || Peek() != '|') return first;
        Node choice;
        choice.kind = Kind::Choice;
        choice.children.push_back(std::move(first));
        while (More() && Peek() == '|') {
            Take();
            choice.children.push_back(Sequence());
        }
        return choice;
    }

    Node Sequence() {
        Node seq;
        seq.kind = Kind::Sequence;
        while (More() && Peek() != '|' && Peek() != ')') seq.children.push_back(Repeated());
        return seq;
    }

    std::size_t Number() {
        std::size_t n = 0;
        assert(More() && Peek() >= '0' && Peek() <= '9');
        while (More() && Peek() >= '0' && Peek() <= '9') n = n * 10 + static_cast<std::size_t>(Take() - '0');
        return n;
    }

    Node Repeated() {
        Node atom = Atom();
        if (!More()) return atom;
        std::size_t min = 1, max = 1;
        switch (Peek()) {
            case '?':
                min = 0;
                break;
            case '*':
                min = 0, max = kNoLimit;
                break;
            case '+':
                max = kNoLimit;
                break;
            case '{':
                Take();
                min = Number();
                max = min;
                if (Peek() == ',') {
                    Take();
                    max = Peek() == '}' ? kNoLimit : Number();
                }
                assert(Peek() == '}');  // taken below, as the other quantifiers are
                break;
            default:
                return atom;
        }
        Take();
        const bool lazy = More() && Peek() == '?' && (Take(), true);
        if (atom.kind == Kind::Characters && atom.min == 1 && atom.max == 1) {
            atom.min = min, atom.max = max, atom.lazy = lazy;
            return atom;
        }
        // A group is only ever optional in these forms.
        assert(min == 0 && max == 1 && !lazy && "only ? may follow a group");
        Node optional;
        optional.kind = Kind::Optional;
        optional.children.push_back(std::move(atom));
        return optional;
    }

    Node Atom() {
        const char c = Take();
        switch (c) {
            case '(': {
                int group = -1;
                if (m_at + 1 < m_p.size() && Peek() == '?' && m_p[m_at + 1] == ':')
                    m_at += 2;
                else
                    group = m_groups++;
                assert(m_groups <= kMostGroups);
                Node inner = Choice();
                assert(More() && Peek() == ')');
                Take();
                if (group < 0) return inner;
                Node capture;
                capture.kind = Kind::Capture;
                capture.group = group;
                capture.children.push_back(std::move(inner));
                return capture;
            }
            case '[':
                return Single(Class());
            case '.': {
                std::bitset<256> any;
                any.set();
                any[static_cast<unsigned char>('\n')] = false;
                return Single(any);
            }
            case '\\': {
                const char e = Take();
                if (e == 'b') {
                    Node b;
                    b.kind = Kind::WordBoundary;
                    return b;
                }
                return Single(ClassOf(e));
            }
            default:
                assert(c != ')' && c != '|' && c != '?' && c != '*' && c != '+' && c != '{');
                return Single(Literal(c));
        }
    }

    std::bitset<256> Class() {
        std::bitset<256> set;
        const bool negated = More() && Peek() == '^' && (Take(), true);
        while (More() && Peek() != ']') {
            const char c = Take();
            if (c == '\\') {
                set |= ClassOf(Take());
            } else if (More() && Peek() == '-' && m_at + 1 < m_p.size() && m_p[m_at + 1] != ']') {
                Take();
                const char last = Take();
                for (int x = static_cast<unsigned char>(c); x <= static_cast<unsigned char>(last); ++x) set[x] = true;
            } else {
                set |= Literal(c);
            }
        }
        assert(More() && "unclosed [ in a text form");
        Take();
        return negated ? ~set : set;
    }

    std::string_view m_p;
    std::size_t m_at = 0;
    int m_groups = 0;
};

// A way the match may go on: where it stands in the text, and what the groups took so far.
struct Thread {
    std::size_t at = 0;
    std::array<std::pair<std::size_t, std::size_t>, kMostGroups> groups;
};
using Threads = std::vector<Thread>;

// Runs nodes over ordered lists of threads: every list holds the threads in the order a
// backtracking matcher would try them, and one thread per position, since what follows depends on
// the position alone (the first thread at a position is the one a backtracking matcher would keep).
class Runner {
public:
    explicit Runner(std::string_view text) : m_text(text), m_seen(text.size() + 1, 0) {}

    Threads Run(const Node& n, Threads in) {
        switch (n.kind) {
            case Kind::Sequence:
                for (const Node& child : n.children) {
                    if (in.empty()) break;
                    in = Run(child, std::move(in));
                }
                return in;
            case Kind::Choice: {
                Threads out;
                for (const Thread& t : in)
                    for (const Node& child : n.children) Append(out, Run(child, {t}));
                return Distinct(std::move(out));
            }
            case Kind::Capture: {
                Threads out;
                for (const Thread& t : in)
                    for (Thread& after : Run(n.children[0], {t})) {
                        after.groups[static_cast<std::size_t>(n.group)] = {t.at, after.at};
                        out.push_back(after);
                    }
                return Distinct(std::move(out));
            }
            case Kind::Optional: {
                Threads out;
                for (const Thread& t : in) {
                    Append(out, Run(n.children[0], {t}));
                    out.push_back(t);
                }
                return Distinct(std::move(out));
            }
            case Kind::WordBoundary: {
                Threads out;
                for (const Thread& t : in)
                    if (AtBoundary(t.at)) out.push_back(t);
                return out;
            }
            case Kind::Characters: {
                Threads out;
                for (const Thread& t : in) {
                    std::size_t run = 0;
                    while (run < n.max && t.at + run < m_text.size() &&
                           n.chars[static_cast<unsigned char>(m_text[t.at + run])])
                        ++run;
                    if (run < n.min) continue;
                    for (std::size_t k = 0; k <= run - n.min; ++k) {
                        Thread next = t;
                        next.at = t.at + (n.lazy ? n.min + k : run - k);
                        out.push_back(next);
                    }
                }
                return Distinct(std::move(out));
            }
        }
        return {};
    }

private:
    static void Append(Threads& out, Threads more) {
        out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }

    bool AtBoundary(std::size_t at) const {
        const bool before = at > 0 && IsWordChar(static_cast<unsigned char>(m_text[at - 1]));
        const bool after = at < m_text.size() && IsWordChar(static_cast<unsigned char>(m_text[at]));
        return before != after;
    }

    // The first thread at each position, in order.
    Threads Distinct(Threads in) {
        if (in.size() < 2) return in;
        ++m_mark;
        Threads out;
        out.reserve(in.size());
        for (Thread& t : in) {
            if (m_seen[t.at] == m_mark) continue;
            m_seen[t.at] = m_mark;
            out.push_back(std::move(t));
        }
        return out;
    }

    std::string_view m_text;
    std::vector<std::uint64_t> m_seen;  // the mark of the last list that had a thread at each position
    std::uint64_t m_mark = 0;
};

// The characters a match of n must begin with; none when it may begin with anything or nothing.
std::optional<std::bitset<256>> FirstChars(const Node& n) {
    switch (n.kind) {
        case Kind::Characters:
            if (n.min == 0) return std::nullopt;
            return n.chars;
        case Kind::Capture:
            return FirstChars(n.children[0]);
        case Kind::Sequence:
            // A boundary takes no character: the one after it begins the match.
            for (const Node& child : n.children)
                if (child.kind != Kind::WordBoundary) return FirstChars(child);
            return std::nullopt;
        case Kind::Choice: {
            std::bitset<256> all;
            for (const Node& child : n.children) {
                const auto first = FirstChars(child);
                if (!first) return std::nullopt;
                all |= *first;
            }
            return all;
        }
        case Kind::Optional:
        case Kind::WordBoundary:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

TextForm::TextForm(std::string_view pattern) {
    Reader reader(pattern);
    m_root = std::make_shared<const Node>(reader.Whole(m_groups));
    if (const auto first = FirstChars(*m_root)) m_first = *first;
    m_anyFirst = !FirstChars(*m_root).has_value();
}

std::optional<TextForm::Match> TextForm::Search(std::string_view text, std::size_t from) const {
    Runner runner(text);
    for (std::size_t begin = from; begin <= text.size(); ++begin) {
        // Most places cannot begin a match: the scan passes them by their first character.
        if (!m_anyFirst && (begin == text.size() || !m_first[static_cast<unsigned char>(text[begin])])) continue;
        Thread start;
        start.at = begin;
        start.groups.fill({kUnset, kUnset});
        const Threads found = runner.Run(*m_root, {start});
        if (found.empty()) continue;
        Match m{begin, found.front().at, {}};
        for (int g = 0; g < m_groups; ++g) {
            const auto [b, e] = found.front().groups[static_cast<std::size_t>(g)];
            m.groups.push_back(b == kUnset ? std::string_view() : text.substr(b, e - b));
        }
        return m;
    }
    return std::nullopt;
}

std::vector<TextForm::Match> TextForm::All(std::string_view text) const {
    std::vector<Match> all;
    for (std::size_t at = 0; at <= text.size();) {
        auto m = Search(text, at);
        if (!m) break;
        // An empty match moves on by one, as a library matcher's iteration does.
        at = m->end > m->begin ? m->end : m->end + 1;
        all.push_back(std::move(*m));
    }
    return all;
}

}  // namespace ledrovo
