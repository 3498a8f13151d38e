'use strict';
// Shows the live calls as the station, or the site's hub, pushes them; reconnects by itself.
(() => {
  const HeardWithin = 12000; // the station sends at least every 5 s
  const key = new URLSearchParams(location.search).get('key');
  const query = key ? '?key=' + encodeURIComponent(key) : '';
  const $ = (id) => document.getElementById(id);
  let skew = 0; // the station's clock minus this one's, in ms
  let lastHeard = 0;
  let source = null;

  const two = (n) => (Math.abs(n) < 10 ? (n < 0 ? '-0' : '0') + Math.abs(n) : String(n));
  // Minutes and seconds without hours, as the station's lists show them.
  const callLength = (seconds) => {
    const minutes = Math.trunc(seconds / 60);
    return two(minutes) + ':' + two(seconds - minutes * 60);
  };
  const stationNow = () => Date.now() + skew;

  function setLost(lost) {
    $('link').hidden = !lost;
    document.body.classList.toggle('lost', lost);
  }

  function heard() {
    lastHeard = Date.now();
    setLost(false);
  }

  function row(call) {
    const item = document.createElement('li');
    item.className = 'call ' + call.state; // waiting, reminder, escalated or finished
    item.dataset.id = call.id ?? call.number;
    item.dataset.number = call.number;
    item.dataset.start = call.start;
    if (call.end !== null) item.dataset.end = call.end;
    const cells = [['name', call.name], ['start', call.startText], ['length', '']];
    if (call.ward !== undefined) {
      item.classList.add('in-ward');
      item.dataset.ward = call.ward;
      cells.unshift(['ward', call.ward]);
    }
    for (const [name, text] of cells) {
      const cell = document.createElement('span');
      cell.className = name;
      cell.textContent = text; // names are text, never markup
      item.append(cell);
    }
    return item;
  }

  function tick() {
    const now = stationNow();
    for (const item of document.querySelectorAll('.call')) {
      const end = item.dataset.end ? Number(item.dataset.end) : now;
      const seconds = Math.floor((end - Number(item.dataset.start)) / 1000);
      item.querySelector('.length').textContent = callLength(seconds);
    }
    $('clock').textContent = new Date(now).toLocaleTimeString();
    if (lastHeard && Date.now() - lastHeard > HeardWithin) reconnect();
  }

  function showCounts(c) {
    $('counts').textContent = `Today: Standard Calls: ${c.standard} · Assist Calls: ${c.assist}` +
      ` · Total Calls: ${c.total}`;
  }

  // The bands that depend on what the lists hold.
  function showBands() {
    $('assist-band').hidden = !$('assist').querySelector('.call:not([data-end])');
    $('quiet').hidden = $('assist').children.length + $('normal').children.length > 0;
  }

  // At the hub: each ward whose station is silent or whose receiver is lost.
  function showWards(wards) {
    $('wards').replaceChildren(...wards.filter((w) => w.silentSince !== null || w.receiver === 'lost')
      .map((ward) => {
        const line = document.createElement('p');
        line.dataset.ward = ward.name;
        line.className = ward.silentSince !== null ? 'silent' : 'lost';
        line.textContent = ward.name + ': ' + (ward.silentSince !== null
          ? 'Station silent since ' + ward.silentSinceText : 'Receiver lost');
        return line;
      }));
  }

  function showCentral(central) {
    $('central').hidden = central.up;
    $('central').textContent = central.up ? ''
      : 'Central database out of reach since ' + central.lostSinceText;
  }

  function showSite(update) {
    if (update.wards) showWards(update.wards);
    if (update.central) {
      showCentral(update.central);
      $('counts').hidden = true; // the hub counts no calls
    }
  }

  function show(state) {
    skew = state.now - Date.now();
    showSite(state);
    $('assist').replaceChildren(...state.assist.map(row));
    $('normal').replaceChildren(...state.normal.map(row));
    if (state.counts) showCounts(state.counts);
    showBands();
    tick();
  }

  // A queue's change: the whole queue, or the calls that left and those new or changed.
  function change(list, queue) {
    if (queue.all) {
      list.replaceChildren(...queue.all.map(row));
      return;
    }
    const item = (id) => list.querySelector(`[data-id="${CSS.escape(id)}"]`);
    for (const id of queue.removed) item(id)?.remove();
    for (const call of queue.calls) {
      const old = item(call.id ?? call.number);
      if (old) old.replaceWith(row(call));
      else list.append(row(call));
    }
  }

  function showChanges(changes) {
    skew = changes.now - Date.now();
    showSite(changes);
    if (changes.assist) change($('assist'), changes.assist);
    if (changes.normal) change($('normal'), changes.normal);
    if (changes.counts) showCounts(changes.counts);
    showBands();
    tick();
  }

  function connect() {
    source = new EventSource('/events' + query);
    source.addEventListener('state', (e) => { heard(); show(JSON.parse(e.data)); });
    source.addEventListener('changes', (e) => { heard(); showChanges(JSON.parse(e.data)); });
    source.addEventListener('ping', heard);
    source.onerror = () => {
      setLost(true);
      // A refused or broken stream is not retried by the browser; this one is.
      if (source.readyState === EventSource.CLOSED) setTimeout(reconnect, 2000);
    };
  }

  function reconnect() {
    setLost(true);
    lastHeard = 0;
    if (source) source.close();
    connect();
  }

  connect();
  setInterval(tick, 1000);
})();
