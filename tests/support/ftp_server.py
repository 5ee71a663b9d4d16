"""An FTP server on 127.0.0.1 for tests (pyftpdlib), started by FtpServer (ftp_server.cpp).

One user with a password (read from standard input), or anonymous logins, may upload, rename
and delete in one folder. With --certificate it speaks explicit TLS and asks for it on the
control and data connections. Each upload that completes is appended to --log by its name.
With --hold-after, the first upload stops being read after that many bytes and the file
--held is made, so that a test can cut the connection mid-file. It ends by itself after
--lifetime seconds, or as soon as the process that started it is gone.
"""

import argparse
import logging
import os
import sys
import warnings

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.ioloop import RetryError
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer

from server_lifetime import end_with_parent


def parse():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--home", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--user")
    parser.add_argument("--certificate", help="PEM file of the certificate for explicit TLS")
    parser.add_argument("--key", help="PEM file of its private key")
    parser.add_argument("--hold-after", type=int, default=0)
    parser.add_argument("--held")
    parser.add_argument("--lifetime", type=int, default=300)
    return parser.parse_args()



def main():
    arguments = parse()
    end_with_parent(arguments.lifetime)

    authorizer = DummyAuthorizer()
    rights = "elradfmw"
    if arguments.user:
        authorizer.add_user(arguments.user, sys.stdin.readline().rstrip("\n"), arguments.home, perm=rights)
    else:
        warnings.filterwarnings("ignore", "write permissions assigned to anonymous user")
        authorizer.add_anonymous(arguments.home, perm=rights)

    if arguments.certificate:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class Handler(TLS_FTPHandler):
            certfile = arguments.certificate
            keyfile = arguments.key
            tls_control_required = True
            tls_data_required = True

        class Data(TLS_DTPHandler):
            # A client may start TLS on the data connection before it sends STOR; pyftpdlib
            # would take that early data for a hang-up.
            def readable(self):
                return self._ssl_accepting or super().readable()
    else:
        class Handler(FTPHandler):
            pass

        Data = DTPHandler

    hold = {"left": arguments.hold_after}

    class HoldingData(Data):
        def recv(self, buffer_size):
            chunk = super().recv(buffer_size)
            if hold["left"] > 0 and self.receive:
                hold["left"] -= len(chunk)
                if hold["left"] <= 0:
                    # What came so far stays in the file; the rest is never read.
                    self.file_obj.write(chunk)
                    self.file_obj.flush()
                    self.del_channel()
                    open(arguments.held, "w").close()
                    raise RetryError
            return chunk

    def received(self, path):
        with open(arguments.log, "a", encoding="utf-8") as log:
            log.write(os.path.basename(path) + "\n")

    Handler.dtp_handler = HoldingData
    Handler.authorizer = authorizer
    Handler.on_file_received = received
    # A refused login is answered at once, not after the usual pause.
    Handler.auth_failed_timeout = 0

    config_logging(level=logging.WARNING)
    server = FTPServer(("127.0.0.1", arguments.port), Handler)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
