#!/usr/bin/python3
"""A loopback FTP server (Debian's pyftpdlib) for the tests that need more
than `python3 -m pyftpdlib` offers: several accounts on one server, each
with write rights over the same root folder, a limit of connections
from one client address (a server that allows one answers a second
connection with 421, as some peers do), and transfers slowed on cue: while
the file named by --drip-cue holds a number N above 0, each transfer begun
from then on (a download or a listing) leaves the server one byte every 1/N
seconds, as a server on a failing line sends: never stalled, never done.

  ftp_server.py --port P --root DIR --user LOGIN:PASSWORD [--user ...]
                [--max-cons-per-ip N] [--drip-cue FILE]
"""

import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class DrippingDTPHandler(ThrottledDTPHandler):
    cue = None

    def __init__(self, sock, cmd_channel):
        self.bytes_per_second = self._cued_rate()
        # One byte a send; each send is then followed by a pause.
        self.write_limit = 1 if self.bytes_per_second > 0 else 0
        super().__init__(sock, cmd_channel)

    @classmethod
    def _cued_rate(cls):
        try:
            with open(cls.cue) as f:
                return float(f.read().strip() or 0)
        except (OSError, ValueError):
            return 0

    def _throttle_bandwidth(self, len_chunk, max_speed):
        # A steady pause after every byte, where pyftpdlib's own throttle
        # sends in bursts with pauses of up to two seconds between them.
        def wake():
            self.add_channel(events=self.ioloop.WRITE)

        self.del_channel()
        self._cancel_throttler()
        self._throttler = self.ioloop.call_later(1.0 / self.bytes_per_second, wake, _errback=self.handle_error)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", action="append", required=True, help="LOGIN:PASSWORD")
    parser.add_argument("--max-cons-per-ip", type=int, default=0)
    parser.add_argument("--drip-cue")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    for account in args.user:
        login, password = account.split(":", 1)
        authorizer.add_user(login, password, args.root, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    if args.drip_cue:
        DrippingDTPHandler.cue = args.drip_cue
        handler.dtp_handler = DrippingDTPHandler
    server = FTPServer(("127.0.0.1", args.port), handler)
    server.max_cons_per_ip = args.max_cons_per_ip
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
