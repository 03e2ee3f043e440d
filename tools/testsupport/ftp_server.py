#!/usr/bin/env python3
"""pyftpdlib on the loopback for the tests, as `python3 -m pyftpdlib -w` serves it, with one
addition: --read-limit makes the server take uploads slowly (bytes a second, in small reads),
so that a test can end it while a file is still on its way."""
import argparse

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--read-limit", type=int, default=0)
    a = p.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(a.user, a.password, a.root, perm="elradfmwMT")

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    if a.read_limit > 0:
        class Slow(ThrottledDTPHandler):
            ac_in_buffer_size = 64
        Slow.read_limit = a.read_limit
        Handler.dtp_handler = Slow
    FTPServer(("127.0.0.1", a.port), Handler).serve_forever()


if __name__ == "__main__":
    main()
