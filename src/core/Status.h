#pragma once
// The one result type shared by adapters, platform and order code: ok, or a
// failure with the text that the caller logs or shows and, where the failure
// came from an outside system, that system's own error code (a database
// driver's native error number), so a caller can tell kinds of failure apart
// without reading message texts that change between driver versions.

#include <QString>
#include <utility>

namespace quorvel {

class Status {
public:
    static Status success() { return Status(); }
    static Status failure(QString text, QString nativeCode = QString())
    {
        Status s(std::move(text));
        s.m_nativeCode = std::move(nativeCode);
        return s;
    }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString& errorText() const { return m_error; }
    // The outside system's error code as it reported it; empty when none.
    const QString& nativeCode() const { return m_nativeCode; }

private:
    Status() = default;
    explicit Status(QString text) : m_ok(false), m_error(std::move(text)) {}
    bool m_ok = true;
    QString m_error;
    QString m_nativeCode;
};

} // namespace quorvel
