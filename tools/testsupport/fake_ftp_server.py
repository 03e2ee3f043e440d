#!/usr/bin/python3
"""A misbehaving FTP server for the FTP transport's tests, on 127.0.0.1.

Modes:
  silent  accepts connections and never says a word.
  stall   a server with one folder whose listing is the --listing file; RETR sends half of a
          file of --size bytes and then goes silent.
  names   the same, but RETR sends the whole file ("data of <name>") and DELE succeeds.
Every command received goes, one a line, to the --log file. It prints "listening PORT" once
it accepts connections.
"""
import argparse
import socket
import sys
import threading
import time


def serve(conn, args):
    def send(line):
        conn.sendall((line + "\r\n").encode("utf-8"))

    def log(line):
        with open(args.log, "a", encoding="utf-8") as f:
            f.write(line + "\n")

    if args.mode == "silent":
        time.sleep(3600)
        return
    passive = None
    send("220 fake ready")
    buf = b""
    while True:
        data = conn.recv(4096)
        if not data:
            return
        buf += data
        while b"\r\n" in buf:
            raw, buf = buf.split(b"\r\n", 1)
            line = raw.decode("utf-8", "replace")
            cmd, _, arg = line.partition(" ")
            cmd = cmd.upper()
            log(line if cmd != "PASS" else "PASS ***")
            if cmd == "USER":
                send("331 password please")
            elif cmd == "PASS":
                send("230 logged in")
            elif cmd == "PWD":
                send('257 "/" is the current directory')
            elif cmd == "TYPE":
                send("200 type set")
            elif cmd in ("EPSV", "PASV"):
                passive = socket.socket()
                passive.bind(("127.0.0.1", 0))
                passive.listen(1)
                port = passive.getsockname()[1]
                if cmd == "EPSV":
                    send("229 Entering extended passive mode (|||%d|)" % port)
                else:
                    send("227 Entering passive mode (127,0,0,1,%d,%d)" % (port // 256, port % 256))
            elif cmd in ("LIST", "NLST", "RETR"):
                if passive is None:
                    send("425 no data connection")
                    continue
                send("150 opening data connection")
                d, _ = passive.accept()
                passive.close()
                passive = None
                if cmd == "RETR":
                    if args.mode == "stall":
                        d.sendall(b"U" * (args.size // 2))
                        time.sleep(3600)
                        return
                    d.sendall(("data of " + arg).encode("utf-8"))
                else:
                    with open(args.listing, "rb") as f:
                        d.sendall(f.read())
                d.close()
                send("226 transfer complete")
            elif cmd == "SIZE":
                send("213 %d" % (args.size if args.mode == "stall" else len(("data of " + arg).encode("utf-8"))))
            elif cmd == "REST":
                send("350 restarting")
            elif cmd == "DELE":
                send("250 deleted")
            elif cmd == "QUIT":
                send("221 bye")
                return
            else:
                send("502 not implemented")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", required=True, choices=["silent", "stall", "names"])
    p.add_argument("--log", required=True)
    p.add_argument("--listing", default="/dev/null")
    p.add_argument("--size", type=int, default=1 << 20)
    args = p.parse_args()
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(8)
    print("listening %d" % s.getsockname()[1], flush=True)
    while True:
        conn, _ = s.accept()
        threading.Thread(target=serve, args=(conn, args), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
