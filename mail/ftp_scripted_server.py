#!/usr/bin/python3
"""pyftpdlib for the tests of the FTP transport, with a script of its own.

The names of its folder go out and come in byte for byte (a name in windows-1251 is listed
and found as such), non-ASCII names are listed first, and the server can break the first
download of a file after a number of bytes, or refuse a name. It prints "listening <port>"
once it accepts connections and logs every command it receives, one a line.
"""
import argparse
import errno
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--break-after", type=int, default=0, help="the first RETR of a file sends this many bytes and breaks")
    p.add_argument("--refuse", default="", help="a file name (UTF-8 of its bytes' escape) that RETR refuses")
    args = p.parse_args()
    broken = set()

    class Breaking:
        """A file that gives out its first bytes and then fails, as a broken network would."""

        def __init__(self, f, left):
            self.f, self.left, self.name, self.closed = f, left, f.name, False

        def read(self, n=-1):
            if self.left <= 0:
                raise OSError("connection broken")
            data = self.f.read(min(n if n > 0 else self.left, self.left))
            self.left -= len(data)
            return data

        def seek(self, *a):
            return self.f.seek(*a)

        def tell(self):
            return self.f.tell()

        def close(self):
            self.closed = True
            self.f.close()

    class FS(AbstractedFS):
        def format_list(self, basedir, listing, ignore_err=True):
            return super().format_list(basedir, sorted(listing, key=lambda n: (n.isascii(), n)), ignore_err)

        def open(self, filename, mode):
            base = os.path.basename(filename)
            if args.refuse and "r" in mode and base.encode("utf-8", "surrogateescape") == args.refuse.encode("utf-8", "surrogateescape"):
                raise PermissionError(errno.EACCES, "refused")
            f = super().open(filename, mode)
            if args.break_after and "r" in mode and filename not in broken:
                broken.add(filename)
                return Breaking(f, args.break_after)
            return f

    log = open(args.log, "a", buffering=1, encoding="utf-8", errors="backslashreplace")

    class Handler(FTPHandler):
        unicode_errors = "surrogateescape"
        abstracted_fs = FS

        def pre_process_command(self, line, cmd, arg):
            log.write((line if cmd != "PASS" else "PASS ***") + "\n")
            return super().pre_process_command(line, cmd, arg)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    Handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), Handler)
    print("listening %d" % server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
