#!/usr/bin/env bash
# The files an installation must hold under PREFIX.
# Usage: check_layout.sh PREFIX
set -uo pipefail

prefix=$1
missing=0
for f in bin/xsdload bin/dtdload bin/setcreate bin/setpurge bin/setshow bin/msgshow \
  share/man/man1/xsdload.1.gz share/man/man1/dtdload.1.gz share/man/man1/setcreate.1.gz \
  share/man/man1/setpurge.1.gz share/man/man1/setshow.1.gz share/man/man1/msgshow.1.gz \
  share/messagerepo/new-repo.sh share/messagerepo/db/seed.sql \
  share/messagerepo/db/sqlite/repository.sql share/messagerepo/db/postgresql/repository.sql \
  share/messagerepo/db/mariadb/repository.sql \
  share/doc/messagerepo/copyright share/doc/messagerepo/changelog.gz share/doc/messagerepo/README.md \
  share/doc/messagerepo/examples/demo/demo.params share/doc/messagerepo/examples/demo/order.xsd \
  share/doc/messagerepo/examples/demo/order-items.xsd share/doc/messagerepo/examples/demo/common.xsd; do
  if [[ ! -f $prefix/$f ]]; then echo "FAIL: $f not installed"; missing=1; fi
done
for f in bin/xsdload bin/dtdload bin/setcreate bin/setpurge bin/setshow bin/msgshow share/messagerepo/new-repo.sh; do
  if [[ -f $prefix/$f && ! -x $prefix/$f ]]; then echo "FAIL: $f is not executable"; missing=1; fi
done
[[ $missing -eq 0 ]] && echo "layout of $prefix: complete"
exit $missing
