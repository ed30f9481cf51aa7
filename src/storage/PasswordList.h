#pragma once

#include "engine/PasswordDestination.h"
#include "runtime/Wipe.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// Rows of a list that are its entries as lines, each followed by `lineEnd`.
struct TLineRows {
    QByteArrayView lineEnd;
    qsizetype Bound(QByteArrayView entry) const { return entry.size() + lineEnd.size(); }
    void Append(QByteArray &out, QByteArrayView entry) const { out.append(entry).append(lineEnd); }
};

// The program's list of generated passwords. Entries lie one after another as
// UTF-8 in a single buffer, with the end of each entry in a second one, so a
// list of tens of thousands of passwords costs a few allocations and about a
// byte per character. The passwords' bytes are wiped wherever they stop
// being needed: in a buffer that growing has left behind, on Clear and when
// the list is destroyed. Where the process's limit on locked memory allows,
// the text is locked into memory, so that it is never written to swap.
class TPasswordList final : public TPasswordDestination {
public:
    TPasswordList() = default;
    ~TPasswordList() override;
    TPasswordList(const TPasswordList &) = delete;
    TPasswordList &operator=(const TPasswordList &) = delete;

    qsizetype Count() const override { return qsizetype(ends_.size()); }
    void Append(QStringView password) override;
    void AppendAscii(std::string_view password) override;
    void AppendUtf8(std::string_view password) override;
    void Expect(qsizetype entries, qsizetype characters) override;

    QString At(qsizetype index) const;
    // The entry's bytes: UTF-8, and for generated passwords ASCII, one byte
    // a character.
    QByteArrayView Utf8At(qsizetype index) const;
    // The entries from `from` on as rows of `row`'s making (a line, a CSV
    // record), appended to `out` as long as it keeps within its capacity (at
    // least one entry, for which it grows where it must, while it is still
    // empty). Gives the index of the first entry not appended (Count() when
    // all were). A row type has Bound(entry), the most bytes the entry's row
    // takes, and Append(out, entry), which appends it.
    template <class Row> qsizetype AppendRows(QByteArray &out, Row &row, qsizetype from = 0) const {
        qsizetype i = from;
        for (; i < Count(); ++i) {
            const QByteArrayView entry = Utf8At(i);
            const qsizetype bound = row.Bound(entry);
            if (i > from && out.size() + bound > out.capacity())
                break;
            if (i == from && out.size() + bound > out.capacity())
                out.reserve(out.size() + bound);
            row.Append(out, entry);
        }
        return i;
    }
    // Every entry as a row, handed to `write(QByteArrayView)` a piece at a
    // time: as many rows as `piece` has room for, wiped once written, so that
    // no copy of the whole list is ever made. Stops where `write` returns
    // false; whether it never did.
    template <class Row, class Write>
    bool WriteRows(QByteArray &piece, Row &row, Write &&write) const {
        for (qsizetype next = 0; next < Count();) {
            piece.resize(0);
            next = AppendRows(piece, row, next);
            const bool written = write(QByteArrayView(piece));
            runtime::Wipe(piece.data(), std::size_t(piece.size()));
            if (!written)
                return false;
        }
        return true;
    }
    // The same with every entry a line followed by `lineEnd`.
    template <class Write>
    bool WriteLines(QByteArray &piece, QByteArrayView lineEnd, Write &&write) const {
        TLineRows rows{lineEnd};
        return WriteRows(piece, rows, std::forward<Write>(write));
    }

    // Removes every entry, wiping their bytes; the buffers keep their room
    // for the next list.
    void Clear();

    // Called with every buffer the list lets go of (outgrown or destroyed),
    // after wiping and before freeing it, so that tests can look at it.
    using TReleaseHook = void (*)(const char *bytes, std::size_t used);
    static void SetReleaseHookForTesting(TReleaseHook hook);

private:
    // Room at the end for `size` more bytes and one more entry: where the
    // bytes go; Close then makes them the new last entry.
    char *Room(std::size_t size);
    void Close(std::size_t size);
    void AppendBytes(const char *bytes, std::size_t size);
    // Room for at least `bytes` bytes of text in all.
    void Reserve(std::size_t bytes);

    // Frees a text buffer, unlocking it first where it was locked.
    struct TFree {
        std::size_t lockedBytes;
        void operator()(char *text) const;
    };
    using TText = std::unique_ptr<char, TFree>;
    static TText AllocateText(std::size_t bytes);
    // Wipes the bytes of a buffer that were in use, then frees it.
    static void Release(TText text, std::size_t used);
    static TReleaseHook releaseHook_;

    TText text_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::vector<std::size_t> ends_;
};
