#pragma once
// The one result type shared by adapters, platform and order code: ok, or a
// failure with the text that the caller logs or shows.

#include <QString>
#include <utility>

namespace quorvel {

class Status {
public:
    static Status success() { return Status(); }
    static Status failure(QString text) { return Status(std::move(text)); }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString& errorText() const { return m_error; }

private:
    Status() = default;
    explicit Status(QString text) : m_ok(false), m_error(std::move(text)) {}
    bool m_ok = true;
    QString m_error;
};

} // namespace quorvel
