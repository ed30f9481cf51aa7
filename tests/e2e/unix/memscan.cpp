// Reads the writable memory of a running process (root only: the program is
// not dumpable) and looks for what a saved list of passwords came from:
//  - the passwords themselves, as one byte a character or as UTF-16;
//  - a key that regenerates them: every 32 bytes at a 4-byte boundary are
//    taken as a ChaCha20 key, and the start of the stream that key makes
//    (whether or not a block starts with the next block's key) is read as a
//    run with all four classes and nothing excluded reads it; a stretch of
//    10 characters that the list holds in the same order means the key
//    made the list.
// Usage: memscan PID LIST [ALLOWED]
// ALLOWED is a password that may be found (the one the window still shows).
// Prints what it found and exits 0 when nothing was, 1 when something was,
// 2 when the process cannot be read.
#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::size_t kGram = 10;
constexpr std::array<std::string_view, 4> kClasses = {"abcdefghijklmnopqrstuvwxyz",
                                                      "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789",
                                                      "!\"#$%&'()=~|`{+*}<>?_-^\\@[;:],./"};

struct TRegion {
    std::uint64_t begin, end;
    std::string name;
};

std::vector<TRegion> WritableRegions(int pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<TRegion> regions;
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, name;
        fields >> range >> perms >> offset >> device >> inode;
        std::getline(fields >> std::ws, name);
        if (perms.size() < 2 || perms[0] != 'r' || perms[1] != 'w' || name == "[vvar]")
            continue;
        const auto dash = range.find('-');
        regions.push_back({std::stoull(range.substr(0, dash), nullptr, 16),
                           std::stoull(range.substr(dash + 1), nullptr, 16), name});
    }
    return regions;
}

// The characters a run with all four classes and no exclusions makes of
// these stream bytes, into `chars`; gives how many.
std::size_t Decode(const unsigned char *bytes, std::size_t size, char *chars) {
    std::size_t made = 0;
    std::size_t i = 0;
    while (i + 1 < size) {
        const std::string_view charsOf = kClasses[bytes[i++] >> 6];
        const auto n = std::uint32_t(charsOf.size());
        const std::uint32_t threshold = (256 - n) % n;
        for (;;) {
            if (i >= size)
                return made;
            const std::uint32_t product = std::uint32_t(bytes[i++]) * n;
            if ((product & 0xFF) >= threshold) {
                chars[made++] = charsOf[product >> 8];
                break;
            }
        }
    }
    return made;
}

std::uint64_t Word(const char *bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3 || sodium_init() < 0) {
        std::fprintf(stderr, "usage: memscan PID LIST [ALLOWED]\n");
        return 2;
    }
    const int pid = std::atoi(argv[1]);
    const std::string allowed = argc > 3 ? argv[3] : "";

    std::vector<std::string> passwords;
    std::string stream; // the list's characters in order, as a run made them
    {
        std::ifstream list(argv[2], std::ios::binary);
        std::string line;
        while (std::getline(list, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.size() >= 8)
                passwords.push_back(line);
            stream += line;
        }
    }
    // Each password as bytes and as UTF-16, found by its first 8 bytes.
    struct TNeedle {
        std::string bytes;
        std::size_t password;
        bool wide;
    };
    std::vector<TNeedle> needles;
    for (std::size_t i = 0; i < passwords.size(); ++i) {
        std::string wide;
        for (const char c : passwords[i])
            wide += std::string{c, '\0'};
        needles.push_back({passwords[i], i, false});
        needles.push_back({wide, i, true});
    }
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> byPrefix;
    for (std::size_t i = 0; i < needles.size(); ++i)
        byPrefix[Word(needles[i].bytes.data())].push_back(i);
    // Stretches of the list's characters: their first 8 as a quick test,
    // then all kGram.
    std::unordered_set<std::uint64_t> gramStarts;
    std::unordered_set<std::string_view> grams;
    for (std::size_t i = 0; i + kGram <= stream.size(); ++i) {
        gramStarts.insert(Word(stream.data() + i));
        grams.insert(std::string_view(stream).substr(i, kGram));
    }

    const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    if (mem < 0) {
        std::perror("memscan: /proc/PID/mem");
        return 2;
    }
    std::size_t scanned = 0, keysTried = 0, passwordsFound = 0, keysFound = 0;
    std::unordered_set<std::size_t> seen;
    for (const TRegion &region : WritableRegions(pid)) {
        std::vector<unsigned char> bytes(region.end - region.begin);
        const ssize_t n = ::pread(mem, bytes.data(), bytes.size(), off_t(region.begin));
        if (n <= 0)
            continue;
        bytes.resize(std::size_t(n));
        scanned += bytes.size();
        const char *const text = reinterpret_cast<const char *>(bytes.data());
        for (std::size_t at = 0; at + 8 <= bytes.size(); ++at) {
            const auto hit = byPrefix.find(Word(text + at));
            if (hit == byPrefix.end())
                continue;
            const std::string_view here(text + at, bytes.size() - at);
            for (const std::size_t i : hit->second) {
                const TNeedle &needle = needles[i];
                const std::string &password = passwords[needle.password];
                if (!here.starts_with(needle.bytes) || password == allowed ||
                    !seen.insert(needle.password).second)
                    continue;
                ++passwordsFound;
                std::printf("password %s at %#llx (%s) %s\n", password.c_str(),
                            (unsigned long long)(region.begin + at), region.name.c_str(),
                            needle.wide ? "as UTF-16" : "as bytes");
            }
        }
        static constexpr unsigned char kNonce[crypto_stream_chacha20_NONCEBYTES] = {};
        unsigned char start[128];
        char chars[sizeof start];
        for (std::size_t at = 0; at + 32 <= bytes.size(); at += 4) {
            ++keysTried;
            crypto_stream_chacha20(start, sizeof start, kNonce, bytes.data() + at);
            bool made = false;
            for (const std::size_t from : {0u, 32u}) {
                const std::size_t count = Decode(start + from, sizeof start - from, chars);
                for (std::size_t i = 0; !made && i + kGram <= count; ++i)
                    made = gramStarts.count(Word(chars + i)) > 0 &&
                           grams.count(std::string_view(chars + i, kGram)) > 0;
            }
            if (made) {
                ++keysFound;
                std::printf("a key that makes the list at %#llx (%s)\n",
                            (unsigned long long)(region.begin + at), region.name.c_str());
            }
        }
    }
    std::printf("memscan: %zu bytes of writable memory, %zu keys tried, %zu of %zu passwords and "
                "%zu keys found\n",
                scanned, keysTried, passwordsFound, passwords.size(), keysFound);
    return passwordsFound == 0 && keysFound == 0 ? 0 : 1;
}
