#include "StubServiceServer.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

// Header names are compared without regard to case, as HTTP names are.
bool StubServiceServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The first matching pair wins, and a header that is absent gives an empty array.
QByteArray StubServiceServer::Request::header(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QByteArray();
}

StubServiceServer::StubServiceServer(QObject *parent) : QTcpServer(parent) {}

StubServiceServer::~StubServiceServer()
{
    // Aborting ends hung or kept-open connections at once, so a client still waiting sees them
    // fail. Entries whose sockets were already deleted read null through QPointer and are skipped.
    for (const auto &socket : openSockets) {
        if (socket)
            socket->abort();
    }
}

bool StubServiceServer::startPlain()
{
    tls = false;
    // Port 0 lets the system choose a free port, which baseAddress then reads back through
    // serverPort.
    return listen(QHostAddress::LocalHost, 0);
}

bool StubServiceServer::startTls(const QSslCertificate &certificate, const QSslKey &key)
{
    tls = true;
    tlsCertificate = certificate;
    tlsKey = key;
    return listen(QHostAddress::LocalHost, 0);
}

QString StubServiceServer::baseAddress() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(serverPort());
}

void StubServiceServer::script(const QString &path, const QList<Reply> &pathReplies)
{
    // Replaces any earlier script for the same path rather than adding to it.
    replies.insert(path, pathReplies);
}

StubServiceServer::Reply StubServiceServer::json(const QByteArray &body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

StubServiceServer::Reply StubServiceServer::hang()
{
    Reply reply;
    reply.hang = true;
    return reply;
}

StubServiceServer::Reply StubServiceServer::drop()
{
    Reply reply;
    reply.drop = true;
    return reply;
}

QList<StubServiceServer::Request> StubServiceServer::requestsFor(const QString &path) const
{
    QList<Request> matching;
    for (const Request &request : log) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void StubServiceServer::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = nullptr;
    if (tls) {
        auto *secure = new QSslSocket(this);
        secure->setSocketDescriptor(descriptor);
        secure->setLocalCertificate(tlsCertificate);
        secure->setPrivateKey(tlsKey);
        // The handshake proceeds as data arrives, and readyRead later delivers decrypted bytes, so
        // readRequest handles both kinds of socket the same way.
        secure->startServerEncryption();
        socket = secure;
    } else {
        socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
    }
    openSockets.append(socket);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
    // A socket deletes itself once the peer is gone, which is why a delayed answer reaches it only
    // through a QPointer.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void StubServiceServer::readRequest(QTcpSocket *socket)
{
    if (socket->property("answered").toBool())
        return;
    // Bytes received so far are kept on the socket itself, so a request split over several reads
    // is joined before parsing.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // Marked before parsing, so that any later bytes on this connection never lead to a second
    // answer.
    socket->setProperty("answered", true);

    // Splitting on '\n' leaves '\r' at each line end, which trimming removes. Lines with no colon
    // after their first character are skipped, and a request body is never read.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    // The target is relative, so the QUrl holds only path and query: "GET
    // /v1/user/checkScene?scene_id=500 HTTP/1.1" gives path "/v1/user/checkScene" and scene_id
    // "500".
    const QUrl target(QString::fromLatin1(requestLine.value(1)));
    request.path = target.path();
    request.query = QUrlQuery(target);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append(
                {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // Logged before the reply is chosen, so requests answered by a hang or a drop still show in
    // requestsFor.
    log.append(request);

    const Reply reply = nextReply(request.path);
    if (reply.hang) {
        // Nothing is written, and the signal fires only when the client gives up and closes the
        // connection.
        connect(socket, &QTcpSocket::disconnected, this,
                [this, path = request.path] { emit unansweredRequestLeft(path); });
        return;
    }
    if (reply.drop) {
        socket->abort();
        return;
    }
    if (reply.delayMs > 0) {
        // The client may close first, deleting the socket while the timer runs; the guard then
        // turns the answer into nothing.
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(reply.delayMs, this, [this, guarded, reply] {
            if (guarded)
                answer(guarded, reply);
        });
        return;
    }
    answer(socket, reply);
}

StubServiceServer::Reply StubServiceServer::nextReply(const QString &path)
{
    auto found = replies.find(path);
    if (found == replies.end() || found->isEmpty())
        return json("{\"message\":\"not found\"}", 404);
    // A script of [A, B] answers A, then B, then B again, because takeFirst runs only while more
    // than one reply remains.
    return found->size() > 1 ? found->takeFirst() : found->first();
}

void StubServiceServer::answer(QTcpSocket *socket, const Reply &reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.declareLength)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += reply.headers;
    // Connection: close tells the client not to reuse the connection, which matches the one
    // request per connection read here.
    head += "Connection: close\r\n\r\n";
    socket->write(head + reply.body);
    // With keepOpen the socket stays open, so a body without a length, or shorter than a declared
    // one, never ends from this side.
    if (!reply.keepOpen)
        socket->disconnectFromHost();
}

TlsIdentity TlsIdentity::create()
{
    TlsIdentity identity;
    // The folder and both files are removed when it goes out of scope, after their contents have
    // been read.
    QTemporaryDir folder;
    if (!folder.isValid())
        return identity;
    const QString certPath = folder.filePath(QStringLiteral("cert.pem"));
    const QString keyPath = folder.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:127.0.0.1",
                   "-keyout", keyPath, "-out", certPath});
    // Any failure, including openssl being absent or running past two minutes, returns an identity
    // whose null parts make isValid false.
    if (!openssl.waitForFinished(120000) || openssl.exitCode() != 0)
        return identity;

    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (certFile.open(QIODevice::ReadOnly))
        identity.certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
    if (keyFile.open(QIODevice::ReadOnly))
        identity.key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    return identity;
}

void trustCertificate(const QSslCertificate &certificate)
{
    // Only the process-wide default changes, so sockets that take their configuration from it
    // afterwards trust this certificate along with the ones already there.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}
