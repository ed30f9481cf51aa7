#include "generator.h"

#include "BlockPasses.h"
#include "platform/Wipe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

namespace {

using passes::TExcludedTable;

// Every class character is printable ASCII, so the exclusion text matters
// only through its ASCII code units; a table of them gives the same answer
// as scanning the text for every candidate.
TExcludedTable ExcludedAscii(const QString &exclusion) {
    TExcludedTable excluded{};
    for (const QChar ch : exclusion)
        if (ch.unicode() < excluded.size())
            excluded[ch.unicode()] = true;
    return excluded;
}

std::array<bool, 4> ChosenClasses(const TPassSettings &settings) {
    return {settings.Char1, settings.Char2, settings.Char3, settings.Char4};
}

bool IsRangeMode(const TPassSettings &settings) {
    return settings.LengthKind == 1;
}

// Whether some password of the run could have a length above zero.
bool MayNeedChars(const TPassSettings &settings) {
    if (!IsRangeMode(settings))
        return settings.PasswordLengthFixed > 0;
    const std::int32_t start = settings.PasswordLengthStart;
    const std::int32_t end = settings.PasswordLengthEnd;
    if (start == end)
        return start > 0;
    return std::int64_t(std::max(start, end)) - 1 > 0;
}

bool HasUsableChars(const std::array<bool, 4> &chosen, const TExcludedTable &excluded) {
    for (std::size_t c = 0; c < CharClasses.size(); ++c) {
        if (!chosen[c])
            continue;
        for (const char16_t ch : CharClasses[c])
            if (!excluded[ch])
                return true;
    }
    return false;
}

// What a run works with, once it is known that it can finish: the chosen
// classes and the excluded characters. None when the destination holds the
// requested number already.
struct TRunChoices {
    std::array<bool, 4> chosen;
    TExcludedTable excluded;
};

std::optional<TRunChoices> Prepare(const TPassSettings &settings,
                                   const TPasswordDestination &destination) {
    if (destination.Count() >= settings.Output)
        return std::nullopt;
    TRunChoices choices{ChosenClasses(settings), ExcludedAscii(settings.ExclusionChar)};
    if (MayNeedChars(settings) && !HasUsableChars(choices.chosen, choices.excluded))
        throw ENoUsableChars();
    return choices;
}

// The frame of a run: passwords until the destination holds the requested
// number, each of the fixed length or, in range mode, of a length drawn
// first; `fill(out, length)` makes its characters, and may write up to
// `slack` bytes past them. The current password's buffer is wiped however
// the run ends.
template <class String, std::size_t slack = 0, class Source, class Fill>
void MakePasswords(const TPassSettings &settings, TPasswordDestination &destination, Source &source,
                   Fill &&fill) {
    const bool range = IsRangeMode(settings);
    std::int32_t length = range ? 0 : settings.PasswordLengthFixed;
    String password; // the current password, reused for each one
    const platform::TWipeOnExit wipe(password);
    while (destination.Count() < settings.Output) {
        if (range)
            length = platform::RandomBetween(source, settings.PasswordLengthStart,
                                             settings.PasswordLengthEnd);
        const auto size = std::size_t(std::max(length, 0));
        password.resize(size + slack);
        if (length > 0)
            fill(password.data(), length);
        if constexpr (std::is_same_v<String, std::string>)
            destination.AppendAscii(std::string_view(password.data(), size));
        else
            destination.Append(QStringView(password.data(), qsizetype(size)));
    }
}

// The generic run, for any source of draws: every draw goes through
// RandomBelow, in the order that defines the run.
template <class Source>
void Run(const TPassSettings &settings, TPasswordDestination &destination, Source &source) {
    const std::optional<TRunChoices> choices = Prepare(settings, destination);
    if (!choices)
        return;
    const std::array<bool, 4> &chosen = choices->chosen;
    const TExcludedTable &excluded = choices->excluded;
    MakePasswords<std::u16string>(
        settings, destination, source, [&](char16_t *out, std::int32_t length) {
            for (std::int32_t filled = 0; filled < length;) {
                const std::uint32_t c = source.RandomBelow(4);
                if (!chosen[c])
                    continue;
                const std::u16string_view chars = CharClasses[c];
                const char16_t candidate = chars[source.RandomBelow(std::uint32_t(chars.size()))];
                if (excluded[candidate])
                    continue;
                out[filled++] = candidate;
            }
        });
}

// What the keystream's bytes give, with the rule of UniformBelow<8>. A class
// draw, RandomBelow(4), takes one byte and yields its top two bits (4
// divides 256, so no byte is rejected). A position draw in a class of n
// characters (n at most 256) takes one byte b per try: it stands for
// position (b * n) >> 8, unless the low byte of b * n falls below 256 mod n,
// when it is rejected and the position is drawn again. The pass table
// (BlockPasses.h) gives what a class byte and a position byte make.
using passes::kExcluded;
using passes::kMarker;
using passes::kRejected;
using passes::PassIndex;
using passes::TBlockPasses;

// About how many characters a run will make, for the destination's hint.
qsizetype ExpectedCharacters(const TPassSettings &settings, qsizetype passwords) {
    std::int64_t length = settings.PasswordLengthFixed;
    if (IsRangeMode(settings))
        length = (std::int64_t(settings.PasswordLengthStart) + settings.PasswordLengthEnd) / 2;
    return qsizetype(std::max<std::int64_t>(length, 0) * passwords);
}

// A run's passes read from the program's own generator: the character
// draws read the keystream through a local pointer instead of a call per
// draw. Where the processor can, the passes of each block are worked out
// ahead, and the characters of the passes up to the next marker are copied
// at once; elsewhere two passes are looked up at a time while both append.
// Each block is overwritten by the next, and what the run read of the last
// one is wiped when the run ends, however it ends.
class TStreamPasses {
public:
    // Bytes past a password's characters that Fill may write.
    static constexpr std::size_t kSlack = TBlockPasses::kValuesRead;

    TStreamPasses(platform::TChaChaRandom &random, const TRunChoices &choices)
        : table_(passes::PassTable(choices.chosen, choices.excluded)), random_(random),
          chosen_(choices.chosen) {
        if (TBlockPasses::Available())
            ahead_.emplace(choices.chosen, choices.excluded);
    }
    ~TStreamPasses() { random_.WipeServed(); }
    TStreamPasses(const TStreamPasses &) = delete;
    TStreamPasses &operator=(const TStreamPasses &) = delete;

    // The `length` characters of a password, at out.
    void Fill(unsigned char *out, std::size_t length);

private:
    // Works out the passes of the block in the generator's buffer, unless
    // that was done for this block.
    void PrepareAhead() {
        if (ahead_ && aheadOf_ != random_.Blocks()) {
            ahead_->Prepare(random_.Begin());
            aheadOf_ = random_.Blocks();
        }
    }

    std::optional<TBlockPasses> ahead_;
    // The block that ahead_ holds the passes of.
    std::optional<std::uint64_t> aheadOf_;
    const passes::TPassTable table_;
    platform::TChaChaRandom &random_;
    const std::array<bool, 4> chosen_;
};

void TStreamPasses::Fill(unsigned char *out, std::size_t length) {
    const unsigned char *p = random_.Next();
    const unsigned char *const begin = random_.Begin();
    const unsigned char *const end = random_.End();
    unsigned char *const full = out + length;
    // Below this, two bytes are left in the block.
    const unsigned char *const last = end - 1;
    PrepareAhead();
    // One byte at a time, with a new block where the stream runs out.
    auto nextByte = [&]() -> unsigned {
        if (p == end) {
            p = random_.NextBlock();
            PrepareAhead();
        }
        return *p++;
    };
    // The rest of a pass of class c whose position bytes so far were
    // rejected.
    auto finishRejected = [&](unsigned c) {
        unsigned char v;
        do
            v = table_[PassIndex(c, nextByte())];
        while (v == kRejected);
        if (v != kExcluded)
            *out++ = v;
    };
    // The pass at p, of class c, has the marker. What is known without
    // a branch is done without one: a rejected position byte is
    // followed by the next one, which is looked up at once, and only a
    // second rejection in a row takes the loop. Reads up to p[2]; out
    // has room for one more character.
    auto passMarker = [&](unsigned char marker, unsigned c) {
        const bool rejected = marker == kRejected;
        const unsigned char retry = table_[PassIndex(c, p[2])];
        if (rejected && retry == kRejected) [[unlikely]] {
            p += 3;
            finishRejected(c);
            return;
        }
        *out = retry;
        out += rejected & ((retry & kMarker) == 0);
        p += marker & 3u;
    };
    while (out != full) {
        const auto offset = std::size_t(p - begin);
        if (ahead_ && offset < TBlockPasses::kAhead) {
            // The passes in a row that append, copied at once (up to
            // the slack past the password), then the one after them.
            const std::size_t inARow = ahead_->Appending(offset);
            const unsigned char *const values = ahead_->Values(offset);
            std::memcpy(out, values, TBlockPasses::kValuesRead);
            const auto room = std::size_t(full - out);
            if (inARow >= room) {
                p += 2 * room;
                break;
            }
            out += inARow;
            p += 2 * inARow;
            // A marker, or a pass that was not counted or not worked
            // out (its value has no marker bit or is kStop, and no byte
            // is used here).
            const unsigned char v = values[inARow];
            passMarker((v & kMarker) != 0 ? v : passes::kStop, unsigned(p[0]) >> 6);
            continue;
        }
        if (!ahead_) {
            // Two passes at once while both are common ones: each takes
            // a class byte and a position byte and appends a character.
            // The loop runs at most as often as two characters fit in
            // the password and eight bytes in the block, so that a pass
            // with a marker can be read with the byte after it.
            std::ptrdiff_t pairs = std::min((full - out) / 2, (end - p - 4) / 4);
            for (; pairs > 0; --pairs) {
                std::uint32_t word;
                std::memcpy(&word, p, sizeof word);
                const unsigned char first = table_[(word >> 6) & 0x3FF];
                const unsigned char second = table_[word >> 22];
                if (((first | second) & kMarker) != 0) [[unlikely]] {
                    // A leading character is appended without a branch.
                    const std::size_t firstAppends = (first & kMarker) == 0;
                    *out = first;
                    out += firstAppends;
                    p += 2 * firstAppends;
                    passMarker(firstAppends ? second : first,
                               firstAppends ? (word >> 22) & 3 : (word >> 6) & 3);
                    break;
                }
                out[0] = first;
                out[1] = second;
                out += 2;
                p += 4;
            }
            if (pairs > 0)
                continue;
            if (out == full)
                break;
        }
        if (p < last) [[likely]] {
            std::uint16_t pair;
            std::memcpy(&pair, p, sizeof pair);
            const unsigned char v = table_[pair >> 6];
            if ((v & kMarker) == 0) {
                *out++ = v;
                p += 2;
                continue;
            }
            if (v != kRejected) {
                p += v & 3u;
                continue;
            }
        }
        // A rejected position byte, or a pass across the end of the
        // block: the same pass one byte at a time.
        const unsigned c = nextByte() >> 6;
        if (chosen_[c])
            finishRejected(c);
    }
    random_.Served(p);
}

// The same run with the program's own generator. Length draws go through
// RandomBelow, whose wider draws have rules of their own at the end of a
// block.
void RunChaCha(const TPassSettings &settings, TPasswordDestination &destination,
               platform::TChaChaRandom &random) {
    const std::optional<TRunChoices> choices = Prepare(settings, destination);
    if (!choices)
        return;
    const qsizetype passwords = settings.Output - destination.Count();
    destination.Expect(passwords, ExpectedCharacters(settings, passwords));
    TStreamPasses reader(random, *choices);
    MakePasswords<std::string, TStreamPasses::kSlack>(
        settings, destination, random, [&](char *text, std::int32_t length) {
            reader.Fill(reinterpret_cast<unsigned char *>(text), std::size_t(length));
        });
}

} // namespace

ENoUsableChars::ENoUsableChars()
    : platform::Exception(QStringLiteral("パスワードに使える文字がありません")) {}

bool HasUsableChars(const TPassSettings &settings) {
    return HasUsableChars(ChosenClasses(settings), ExcludedAscii(settings.ExclusionChar));
}

void CreatePasswords(const TPassSettings &settings, TPasswordDestination &destination,
                     platform::TRandomSource &source) {
    if (auto *chacha = dynamic_cast<platform::TChaChaRandom *>(&source))
        RunChaCha(settings, destination, *chacha);
    else
        Run(settings, destination, source);
}

void CreatePasswords(const TPassSettings &settings, TPasswordDestination &destination) {
    CreatePasswords(settings, destination, platform::ProcessRandom());
}
