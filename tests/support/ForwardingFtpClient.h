#pragma once
// The real FTP client with sessions that misbehave on request, as a broken
// server or network would: a listing gains names the server never stored,
// the download of one file breaks off half-way or stops half-way as if the
// file ended there, and a step of the test's own runs just before or after
// a download (a back office still writing the file, a server that freezes).

#include "adapters/CurlFtpClient.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorvel::testing {

struct SessionFaults {
    QStringList extraNames;
    QString breakDownloadOf; // fails with a 426 after a few bytes
    QString cutDownloadOf;   // gives the first half of the bytes and says all went well
    std::function<void(const QString& name)> beforeDownload;
    std::function<void(const QString& name)> afterDownload;
};

class ForwardingSession final : public FtpSession {
public:
    ForwardingSession(std::unique_ptr<FtpSession> real, SessionFaults faults)
        : m_real(std::move(real)), m_faults(std::move(faults))
    {
    }
    FtpResult listNames(const QString& dir, QStringList& names) override
    {
        FtpResult r = m_real->listNames(dir, names);
        names += m_faults.extraNames;
        return r;
    }
    FtpResult fileSize(const QString& dir, const QString& name, qint64& size) override
    {
        return m_real->fileSize(dir, name, size);
    }
    FtpResult download(const QString& dir, const QString& name, QIODevice& sink, bool ascii) override
    {
        if (m_faults.beforeDownload)
            m_faults.beforeDownload(name);
        const FtpResult r = downloadAsAsked(dir, name, sink, ascii);
        if (m_faults.afterDownload)
            m_faults.afterDownload(name);
        return r;
    }
    FtpResult remove(const QString& dir, const QString& name) override { return m_real->remove(dir, name); }

private:
    FtpResult downloadAsAsked(const QString& dir, const QString& name, QIODevice& sink, bool ascii)
    {
        if (name == m_faults.breakDownloadOf) {
            sink.write("<Products><Prod");
            FtpResult r;
            r.failure = FtpResult::Failure::Get;
            r.description = QStringLiteral("426 Connection closed; transfer aborted.");
            return r;
        }
        if (name == m_faults.cutDownloadOf) {
            QByteArray bytes;
            QBuffer whole(&bytes);
            whole.open(QIODevice::WriteOnly);
            const FtpResult r = m_real->download(dir, name, whole, ascii);
            sink.write(bytes.left(bytes.size() / 2));
            return r;
        }
        return m_real->download(dir, name, sink, ascii);
    }

    std::unique_ptr<FtpSession> m_real;
    SessionFaults m_faults;
};

class ForwardingClient final : public FtpClient {
public:
    FtpResult upload(const FtpServer& server, const FtpUpload& upload) override
    {
        return m_real.upload(server, upload);
    }
    std::unique_ptr<FtpSession> openSession(const FtpServer& server) override
    {
        return std::make_unique<ForwardingSession>(m_real.openSession(server),
                                                   SessionFaults{extraNames, breakDownloadOf, cutDownloadOf,
                                                                 beforeDownload, afterDownload});
    }
    QStringList extraNames;
    QString breakDownloadOf;
    QString cutDownloadOf;
    std::function<void(const QString& name)> beforeDownload;
    std::function<void(const QString& name)> afterDownload;

private:
    CurlFtpClient m_real{5, 5};
};

} // namespace quorvel::testing
