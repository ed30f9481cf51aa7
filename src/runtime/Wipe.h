#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace runtime {

// Overwrites memory with zeros in a way the compiler may not leave out.
void Wipe(void *bytes, std::size_t size);

// Wipes a string's whole buffer (std::string, std::u16string, QByteArray)
// when the scope ends, however it ends.
template <class String> class TWipeOnExit {
public:
    explicit TWipeOnExit(String &text) : text_(text) {}
    ~TWipeOnExit() { Wipe(text_.data(), std::size_t(text_.capacity()) * sizeof(text_.data()[0])); }
    TWipeOnExit(const TWipeOnExit &) = delete;
    TWipeOnExit &operator=(const TWipeOnExit &) = delete;

private:
    String &text_;
};

// Appends a piece to bytes that hold secrets without leaving a copy of the
// bytes so far in freed memory: where the room runs out they move to a
// buffer twice the size, and the old one is wiped.
void AppendWithoutCopies(QByteArray &content, QByteArrayView piece);

// Wipes a text's characters (its whole buffer) where no other string shares
// them; a text that others share, or that only refers to characters kept
// elsewhere, is left alone. Gives whether it was wiped.
bool WipeUnshared(QString &text);

// A text made for a moment (to paint or compare it) that is wiped when the
// scope ends, unless something else still shares it then.
class TTransientText {
public:
    explicit TTransientText(QString text) : text_(std::move(text)) {}
    ~TTransientText() { WipeUnshared(text_); }
    TTransientText(const TTransientText &) = delete;
    TTransientText &operator=(const TTransientText &) = delete;

    const QString &Text() const { return text_; }
    // A view of its first `size` characters that shares nothing with it, so
    // that it stays the only owner of its buffer.
    QString View(qsizetype size) const {
        return QString::fromRawData(text_.constData(), std::min(size, text_.size()));
    }

private:
    QString text_;
};

} // namespace runtime
