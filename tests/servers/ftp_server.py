#!/usr/bin/python3
"""A loopback FTP server (Debian's pyftpdlib) for the tests that need more
than `python3 -m pyftpdlib` offers: several accounts on one server, each
with write rights over the same root folder, and a limit of connections
from one client address (a server that allows one answers a second
connection with 421, as some peers do).

  ftp_server.py --port P --root DIR --user LOGIN:PASSWORD [--user ...]
                [--max-cons-per-ip N]
"""

import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", action="append", required=True, help="LOGIN:PASSWORD")
    parser.add_argument("--max-cons-per-ip", type=int, default=0)
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    for account in args.user:
        login, password = account.split(":", 1)
        authorizer.add_user(login, password, args.root, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", args.port), handler)
    server.max_cons_per_ip = args.max_cons_per_ip
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
