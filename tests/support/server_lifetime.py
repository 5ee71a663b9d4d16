"""A test server's own end: it ends when the test that started it is gone, or after its
lifetime, whichever comes first."""

import os
import threading
import time


def end_with_parent(lifetime):
    parent = os.getppid()

    def watch():
        end = time.monotonic() + lifetime
        while os.getppid() == parent and time.monotonic() < end:
            time.sleep(0.2)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
