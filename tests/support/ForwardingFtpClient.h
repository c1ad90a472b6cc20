#pragma once
// The real FTP client with sessions that misbehave on request, as a broken
// server or network would: a listing gains names the server never stored,
// or the download of one file breaks off half-way.

#include "adapters/CurlFtpClient.h"

#include <QIODevice>
#include <QStringList>

#include <memory>

namespace quorvel::testing {

class ForwardingSession final : public FtpSession {
public:
    explicit ForwardingSession(std::unique_ptr<FtpSession> real) : m_real(std::move(real)) {}
    FtpResult listNames(const QString& dir, QStringList& names) override
    {
        FtpResult r = m_real->listNames(dir, names);
        names += extraNames;
        return r;
    }
    FtpResult download(const QString& dir, const QString& name, QIODevice& sink, bool ascii) override
    {
        if (name != breakDownloadOf)
            return m_real->download(dir, name, sink, ascii);
        sink.write("<Products><Prod");
        FtpResult r;
        r.failure = FtpResult::Failure::Get;
        r.description = QStringLiteral("426 Connection closed; transfer aborted.");
        return r;
    }
    FtpResult remove(const QString& dir, const QString& name) override { return m_real->remove(dir, name); }

    QStringList extraNames;
    QString breakDownloadOf;

private:
    std::unique_ptr<FtpSession> m_real;
};

class ForwardingClient final : public FtpClient {
public:
    FtpResult upload(const FtpServer& server, const FtpUpload& upload) override
    {
        return m_real.upload(server, upload);
    }
    std::unique_ptr<FtpSession> openSession(const FtpServer& server) override
    {
        auto session = std::make_unique<ForwardingSession>(m_real.openSession(server));
        session->extraNames = extraNames;
        session->breakDownloadOf = breakDownloadOf;
        return session;
    }
    QStringList extraNames;
    QString breakDownloadOf;

private:
    CurlFtpClient m_real{5, 5};
};

} // namespace quorvel::testing
