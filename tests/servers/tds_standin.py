#!/usr/bin/python3
"""A loopback stand-in for a Microsoft SQL Server, for the tests of the "SM"
back office through the FreeTDS ODBC driver.

It speaks just enough of TDS 7.4 for FreeTDS: the pre-login (no encryption),
any login (it takes every user and password), SQL batches, remote procedure
calls (sp_prepexec, sp_executesql, sp_execute, sp_unprepare ...) and
transaction requests. Every request is answered as done, one row affected; a
query gets no rows. Nothing is stored: the log is the record of what came.

Failures on cue:
  --never          takes every TCP connection and never answers anything, as
                   a hung host whose kernel still accepts connections.
  --refuse-login   answers every login with SQL Server's "Login failed for
                   user" (error 18456).
  --silent-on TEXT while the file named by --switch exists (or always, when
                   no --switch is given), a request whose text contains TEXT
                   gets no answer: the server goes silent in the middle of a
                   statement, after the login. An empty TEXT silences every
                   request after the login.
A connection left without an answer is closed after --hold seconds (or when
the client closes it), so a client without a time-out fails its test instead
of waiting for ever.

The log (--log, one line per event, flushed at once):
  connect
  login <user> <database>
  batch <statement text>
  rpc <procedure> <statement text, when it carries one>
  tm begin|commit|rollback|other
  attention
  silent <what was not answered>
  closed
"""

import argparse
import os
import socket
import socketserver
import struct
import sys
import threading
import time

PRELOGIN, LOGIN7, SQL_BATCH, RPC, ATTENTION, TRANSACTION, REPLY = 0x12, 0x10, 0x01, 0x03, 0x06, 0x0E, 0x04

PROCEDURES = {1: "sp_cursor", 2: "sp_cursoropen", 3: "sp_cursorprepare", 4: "sp_cursorexecute",
              5: "sp_cursorprepexec", 6: "sp_cursorunprepare", 7: "sp_cursorfetch", 8: "sp_cursoroption",
              9: "sp_cursorclose", 10: "sp_executesql", 11: "sp_prepare", 12: "sp_execute", 13: "sp_prepexec",
              14: "sp_prepexecrpc", 15: "sp_unprepare"}

LOG_LOCK = threading.Lock()
NEXT_HANDLE = [1]


def log(args, line):
    if not args.log:
        return
    with LOG_LOCK:
        with open(args.log, "a", encoding="utf-8") as f:
            f.write(line.replace("\r", " ").replace("\n", " ") + "\n")


def ucs2(text):
    return text.encode("utf-16-le")


def b_varchar(text):
    return bytes([len(text)]) + ucs2(text)


def packet(payload, kind=REPLY):
    """One reply message, split into packets of at most 4096 bytes."""
    out = b""
    size = 4096 - 8
    chunks = [payload[i:i + size] for i in range(0, len(payload), size)] or [b""]
    for n, chunk in enumerate(chunks):
        status = 0x01 if n == len(chunks) - 1 else 0x00
        out += struct.pack(">BBHHBB", kind, status, len(chunk) + 8, 0, (n + 1) % 256, 0) + chunk
    return out


def done(token=0xFD, status=0x0000, command=0, rows=0):
    return struct.pack("<BHHQ", token, status, command, rows)


def envchange(kind, new, old=b"", as_bytes=False):
    if as_bytes:
        body = bytes([kind, len(new)]) + new + bytes([len(old)]) + old
    else:
        body = bytes([kind]) + b_varchar(new) + b_varchar(old)
    return struct.pack("<BH", 0xE3, len(body)) + body


def prelogin_reply():
    options = [(0x00, struct.pack(">IH", 0x0F000000, 0)),  # version 15.0
               (0x01, bytes([0x02])),  # encryption not supported
               (0x02, bytes([0x00])),
               (0x03, b""),
               (0x04, bytes([0x00]))]
    offset = len(options) * 5 + 1
    head, data = b"", b""
    for token, value in options:
        head += struct.pack(">BHH", token, offset + len(data), len(value))
        data += value
    return head + b"\xff" + data


def login_reply(database):
    out = envchange(1, database or "master", "master")
    out += envchange(7, bytes([0x09, 0x04, 0xD0, 0x00, 0x34]), as_bytes=True)  # Latin1_General_CI_AS
    out += envchange(4, "4096", "4096")
    ack = bytes([0x01]) + bytes([0x74, 0x00, 0x00, 0x04]) + b_varchar("Microsoft SQL Server") + bytes([15, 0, 0, 0])
    out += struct.pack("<BH", 0xAD, len(ack)) + ack
    return out + done()


def login_refused(user):
    text = "Login failed for user '%s'." % user
    body = (struct.pack("<iBB", 18456, 1, 14) + struct.pack("<H", len(text)) + ucs2(text) + b_varchar("standin")
            + b_varchar("") + struct.pack("<i", 1))
    return struct.pack("<BH", 0xAA, len(body)) + body + done(0xFD, 0x0002, 0, 0)


def login_fields(payload):
    """User name and database of a LOGIN7 message."""
    def field(at):
        offset, length = struct.unpack_from("<HH", payload, at)
        return payload[offset:offset + 2 * length].decode("utf-16-le", "replace")
    try:
        return field(36 + 4), field(36 + 32)
    except struct.error:
        return "?", "?"


def skip_all_headers(payload):
    if len(payload) >= 4:
        total = struct.unpack_from("<I", payload, 0)[0]
        if 4 <= total <= len(payload):
            return payload[total:]
    return payload


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("short")
        out = self.data[self.at:self.at + n]
        self.at += n
        return out

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]


def rpc_call(payload):
    """The procedure's name and the statement text among its parameters."""
    r = Reader(skip_all_headers(payload))
    name, texts = "?", []
    try:
        length = r.u16()
        if length == 0xFFFF:
            proc = r.u16()
            name = PROCEDURES.get(proc, "procedure %d" % proc)
        else:
            name = r.take(2 * length).decode("utf-16-le", "replace")
        r.u16()  # option flags
        while r.at < len(r.data):
            r.take(2 * r.u8())  # parameter name
            r.u8()  # status
            kind = r.u8()
            if kind in (0x26, 0x68, 0x6D, 0x6E, 0x6F):  # INTN, BITN, FLTN, MONEYN, DATETIMN
                r.u8()
                r.take(r.u8())
            elif kind in (0xE7, 0xEF, 0xA7, 0xAF):  # NVARCHAR, NCHAR, VARCHAR, CHAR
                maximum = r.u16()
                r.take(5)
                if maximum == 0xFFFF:
                    total = struct.unpack("<Q", r.take(8))[0]
                    value = b""
                    if total != 0xFFFFFFFFFFFFFFFF:
                        while True:
                            chunk = r.u32()
                            if chunk == 0:
                                break
                            value += r.take(chunk)
                else:
                    n = r.u16()
                    value = b"" if n == 0xFFFF else r.take(n)
                if kind in (0xE7, 0xEF):
                    texts.append(value.decode("utf-16-le", "replace"))
                else:
                    texts.append(value.decode("latin-1"))
            elif kind in (0x63, 0x23):  # NTEXT, TEXT
                r.u32()
                r.take(5)
                n = r.u32()
                value = b"" if n == 0xFFFFFFFF else r.take(n)
                texts.append(value.decode("utf-16-le" if kind == 0x63 else "latin-1", "replace"))
            else:
                break
    except ValueError:
        pass
    statements = [t for t in texts if t.strip()[:6].upper() in ("INSERT", "SELECT", "UPDATE", "DELETE", "SET ")
                  or t.strip()[:4].upper() in ("SET ", "USE ", "EXEC")]
    return name, (statements[0] if statements else "")


def rpc_reply(name, text):
    out = b""
    if text:
        out += done(0xFF, 0x0011, 0xC3, 1)  # the statement's DONEINPROC: one row
    out += struct.pack("<Bi", 0x79, 0)  # return status
    if name in ("sp_prepexec", "sp_prepare"):
        handle = NEXT_HANDLE[0]
        NEXT_HANDLE[0] += 1
        value = (struct.pack("<H", 0) + b_varchar("@handle") + bytes([0x01]) + struct.pack("<IH", 0, 0x0001)
                 + bytes([0x26, 4, 4]) + struct.pack("<i", handle))
        out += bytes([0xAC]) + value
    return out + done(0xFE, 0x0000, 0xE0, 0)


def transaction_reply(payload):
    r = Reader(skip_all_headers(payload))
    try:
        kind = r.u16()
    except ValueError:
        kind = 0
    descriptor = b"\x01\x00\x00\x00\x00\x00\x00\x00"
    if kind == 5:
        return "begin", envchange(8, descriptor, as_bytes=True) + done()
    if kind == 7:
        return "commit", envchange(9, b"", descriptor, as_bytes=True) + done()
    if kind == 8:
        return "rollback", envchange(10, b"", descriptor, as_bytes=True) + done()
    return "other", done()


class Handler(socketserver.BaseRequestHandler):
    def read_message(self):
        """The next whole client message as (type, payload), or None at close."""
        kind, payload = None, b""
        while True:
            head = self.read_exactly(8)
            if head is None:
                return None
            kind, status, length = head[0], head[1], struct.unpack(">H", head[2:4])[0]
            body = self.read_exactly(length - 8) if length > 8 else b""
            if body is None:
                return None
            payload += body
            if status & 0x01:
                return kind, payload

    def read_exactly(self, n):
        data = b""
        while len(data) < n:
            try:
                chunk = self.request.recv(n - len(data))
            except OSError:
                return None
            if not chunk:
                return None
            data += chunk
        return data

    def hold(self, what):
        """No answer, until the client goes or the hold is over."""
        args = self.server.args
        log(args, "silent " + what)
        end = time.monotonic() + args.hold
        self.request.settimeout(0.2)
        while time.monotonic() < end:
            try:
                if not self.request.recv(65536):
                    break
            except socket.timeout:
                continue
            except OSError:
                break

    def silenced(self, text):
        args = self.server.args
        if args.silent_on is None:
            return False
        if args.switch and not os.path.exists(args.switch):
            return False
        return args.silent_on in text

    def handle(self):
        args = self.server.args
        log(args, "connect")
        try:
            if args.never:
                self.hold("connection")
                return
            while True:
                message = self.read_message()
                if message is None:
                    return
                kind, payload = message
                if kind == PRELOGIN:
                    self.request.sendall(packet(prelogin_reply()))
                elif kind == LOGIN7:
                    user, database = login_fields(payload)
                    log(args, "login %s %s" % (user, database))
                    if args.refuse_login:
                        self.request.sendall(packet(login_refused(user)))
                        return
                    self.request.sendall(packet(login_reply(database)))
                elif kind == SQL_BATCH:
                    text = skip_all_headers(payload).decode("utf-16-le", "replace")
                    log(args, "batch " + text)
                    if self.silenced(text):
                        self.hold(text)
                        return
                    self.request.sendall(packet(done(0xFD, 0x0010, 0xC1, 0)))
                elif kind == RPC:
                    name, text = rpc_call(payload)
                    log(args, ("rpc %s %s" % (name, text)).rstrip())
                    if self.silenced(text):
                        self.hold(text)
                        return
                    self.request.sendall(packet(rpc_reply(name, text)))
                elif kind == TRANSACTION:
                    what, reply = transaction_reply(payload)
                    log(args, "tm " + what)
                    if self.silenced(what.upper()):
                        self.hold(what.upper())
                        return
                    self.request.sendall(packet(reply))
                elif kind == ATTENTION:
                    log(args, "attention")
                    self.request.sendall(packet(done(0xFD, 0x0020, 0, 0)))
                else:
                    log(args, "unknown message type %d" % kind)
                    return
        finally:
            log(args, "closed")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--log")
    parser.add_argument("--never", action="store_true")
    parser.add_argument("--refuse-login", action="store_true")
    parser.add_argument("--silent-on")
    parser.add_argument("--switch")
    parser.add_argument("--hold", type=float, default=600)
    args = parser.parse_args()
    server = Server(("127.0.0.1", args.port), Handler)
    server.args = args
    print("listening on 127.0.0.1:%d" % args.port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
