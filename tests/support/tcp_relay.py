"""A TCP relay on 127.0.0.1 for tests, started by TcpRelay (tcp_relay.cpp): every connection
to --port is passed on to --target and back. With --hold-after, what goes towards the target
stops after that many bytes in all and the file --held is made, so that a test can cut a
connection mid-file by ending the relay. It ends by itself after --lifetime seconds, or as
soon as the process that started it is gone.
"""

import argparse
import socket
import threading

from server_lifetime import end_with_parent


def parse():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--target", type=int, required=True)
    parser.add_argument("--hold-after", type=int, default=0)
    parser.add_argument("--held")
    parser.add_argument("--lifetime", type=int, default=300)
    return parser.parse_args()



class Relay:
    def __init__(self, arguments):
        self.arguments = arguments
        self.left = arguments.hold_after
        self.lock = threading.Lock()

    def allowed(self, size):
        """How much of `size` bytes towards the target may go now; None once it holds."""
        if not self.arguments.hold_after:
            return size
        with self.lock:
            if self.left <= 0:
                return None
            allowed = min(size, self.left)
            self.left -= allowed
            return allowed

    def pump(self, source, sink, towards_target):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                if towards_target:
                    allowed = self.allowed(len(data))
                    if allowed is None or allowed < len(data):
                        if allowed:
                            sink.sendall(data[:allowed])
                        open(self.arguments.held, "w").close()
                        threading.Event().wait()
                sink.sendall(data)
        except OSError:
            pass
        for end in (source, sink):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def serve(self, client):
        try:
            target = socket.create_connection(("127.0.0.1", self.arguments.target))
        except OSError:
            client.close()
            return
        threading.Thread(target=self.pump, args=(client, target, True), daemon=True).start()
        threading.Thread(target=self.pump, args=(target, client, False), daemon=True).start()


def main():
    arguments = parse()
    end_with_parent(arguments.lifetime)
    relay = Relay(arguments)
    listener = socket.create_server(("127.0.0.1", arguments.port))
    while True:
        client, _ = listener.accept()
        relay.serve(client)


if __name__ == "__main__":
    main()
