# SPDX-License-Identifier: GPL-3.0-or-later
# What the benchmarks that crawl a local site share, sourced after they set `bench` (their
# name, for messages): a work folder removed at exit (kept when KEEP is set), a port free on
# several loopback addresses, the head of nginx's settings and its start, and one crawl in a
# fresh folder, timed, with the requests the server logged meanwhile.

# Ends the script unless each tool is on the PATH.
need_tools() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null || { echo "$bench: $tool is needed (scripts/setup --bench)" >&2; exit 1; }
  done
}

# Ends the script unless each program given (an empty argument is none) is built.
need_built() {
  local program
  for program; do
    [[ -z "$program" || -x "$program" ]] || { echo "$bench: $program not built" >&2; exit 1; }
  done
}

work=$(mktemp -d)
# The server the crawls read from, and the file it logs each request into, a line each.
server_pid=
requests_log=$work/requests.log
site_crawl_cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  if [[ -n "${KEEP:-}" ]]; then echo "$bench: the crawls' files and logs are in $work"; else rm -rf "$work"; fi
}
trap site_crawl_cleanup EXIT

# A port free on every address given.
free_port() {
  python3 - "$@" <<'PY'
import socket, sys
for _ in range(200):
    probe = socket.socket()
    probe.bind((sys.argv[1], 0))
    port = probe.getsockname()[1]
    probe.close()
    taken = []
    try:
        for host in sys.argv[1:]:
            s = socket.socket()
            taken.append(s)
            s.bind((host, port))
        print(port)
        break
    except OSError:
        pass
    finally:
        for s in taken:
            s.close()
PY
}

# nginx's settings up to its servers, for $work: the types given (HTML and MIDI files by
# default), each request logged into requests_log as "msec address uri status".
nginx_head() {
  cat <<HEAD
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 256; }
http {
  types { ${1:-text/html html; audio/midi mid;} }
  log_format requests '\$msec \$server_addr \$request_uri \$status';
  access_log $requests_log requests;
  client_body_temp_path $work/client-body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
HEAD
}

# Starts nginx with $work/nginx.conf and waits until address:port takes connections.
start_nginx() {
  nginx -p "$work" -c "$work/nginx.conf" -e "$work/nginx-error.log" &
  server_pid=$!
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null && break
    sleep 0.05
  done
}

# One crawl by a command in a fresh folder $work/SIDE, capped at CAP seconds: prints the side,
# its exit status and its start and end times; its files, its output (SIDE.out) and the
# requests it made (SIDE.log) stay until the next crawl of that side.
# Usage: crawl SIDE CAP COMMAND...
crawl() {
  local side=$1 cap=$2 start end status
  shift 2
  rm -rf "${work:?}/$side"
  mkdir "$work/$side"
  : > "$requests_log"
  start=$(date +%s.%N)
  set +e
  (cd "$work/$side" && timeout "$cap" "$@" > "$work/$side.out" 2>&1)
  status=$?
  set -e
  end=$(date +%s.%N)
  sleep 0.3   # the server's last lines
  cp "$requests_log" "$work/$side.log"
  echo "$side $status $start $end"
}
