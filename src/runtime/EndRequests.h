#pragma once

#include <QObject>

#include <memory>

namespace runtime {

// The requests to end the program that the system sends as signals: SIGTERM
// (a session or a service manager ending) and SIGHUP (the terminal gone).
// While one of these objects lives, each such request is delivered as
// Requested() on the event loop of the thread that made it, instead of
// ending the process there and then; afterwards the system's own handling
// comes back. One at a time.
class TEndRequests : public QObject {
    Q_OBJECT

public:
    explicit TEndRequests(QObject *parent = nullptr);
    ~TEndRequests() override;
    TEndRequests(const TEndRequests &) = delete;
    TEndRequests &operator=(const TEndRequests &) = delete;

    struct TNative;

signals:
    void Requested();

private:
    std::unique_ptr<TNative> native_;
};

} // namespace runtime
